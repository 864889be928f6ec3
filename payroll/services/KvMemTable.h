// The payroll library's memory table: it fills itself from an SQL statement when
// it opens and writes its recorded changes back to the database, one statement
// per changed record, through a delta handler. Also the routines that turn a
// record into SQL text (for logs and messages) and one that adds a persistent
// field to a dataset.
//
// Changes reach the database as parameterised statements; the texts of
// InsertStatement and UpdateStatement quote every string value (memo values
// too) with inner quotes doubled. Table and field names must be identifiers.
#pragma once

#include "MemDataSet.h"

#include <functional>
#include <string>

class QTimer;
class TUniKvQuery;
namespace rtl {
class TStringList;
}

// ---- value texts
std::string SqlCleanText(const std::string& Text);
std::string SqlIntegerValue(int32_t N);
std::string SqlBooleanValue(bool B);
std::string SqlStringValue(const std::string& Text);
std::string SqlCleanStringValue(const std::string& Text);
// Fixed numbers without thousands separators (English separators expected).
// A value that cannot be written (NaN, infinite) raises EConvertError.
std::string SqlFloatValue(double X);
std::string SqlFloatValueDecimals(int32_t Decimals, double X);

// ---- statement texts (separators restored afterwards, also on failure)
std::string InsertStatement(db::TDataSet* Table, const std::string& TableName, bool OnlyTagged,
                            const std::string& GeneratorField, const std::string& GeneratorName, int32_t Decimals,
                            int32_t Tag);
std::string UpdateStatement(db::TDataSet* Table, const std::string& TableName, int32_t KeyIndex, int32_t Decimals,
                            int32_t Tag, bool OnlyTagged, int32_t KeyValue);

// A persistent field of FieldType attached to DataSet (component name DataSet's
// name + "_" + FieldName); nil for a memo type with an unknown BlobSubType;
// EDatabaseError "Fields of type %s are not supported" for other types.
db::TField* CreateDataSetField(rtl::TComponent* Owner, db::TDataSet* DataSet, const std::string& Name,
                               const std::string& FieldName, db::TFieldType FieldType, int32_t Size,
                               int32_t BlobSubType, std::string* DisplayFormat = nullptr);

class TKvkbmMemTable;

class TkbmKorVaneDeltaHandler : public rtl::TComponent, public db::TMemDeltaHandler {
    RTL_DECLARE_CLASS(TkbmKorVaneDeltaHandler)
public:
    TkbmKorVaneDeltaHandler(TKvkbmMemTable* Table, const std::string& Databasename, const std::string& Sessionname,
                            const std::string& TableName, bool FilterTags, int32_t FilterTag, int32_t UpdateFieldId,
                            int32_t UpdateValueFieldId, int32_t Decimals, const std::string& GeneratorName,
                            const std::string& GeneratorField);
    ~TkbmKorVaneDeltaHandler() override;

    std::function<void(rtl::TObject* Sender)> BeforeStatement;

    void InsertRecord(const db::TRecordBuffer& Values) override;
    void DeleteRecord(const db::TRecordBuffer& Values, const db::TRecordBuffer& Original) override;
    void ModifyRecord(const db::TRecordBuffer& Values, const db::TRecordBuffer& Original) override;

private:
    void PrepareQuery();
    void Execute(const std::string& LogText);

    TKvkbmMemTable* FTable;
    TUniKvQuery* FQuery = nullptr;
    bool FFilterTags;
    int32_t FFilterTag;
    int32_t FUpdateFieldId;
    int32_t FUpdateValueFieldId;
    std::string FTableName;
    std::string FKeyFieldName;
    std::string FDatabasename;
    std::string FSessionname;
    int32_t FDecimals;
    std::string FGeneratorName;
    std::string FGeneratorField;
};

class TKvkbmMemTable : public db::TMemDataSet {
    RTL_DECLARE_CLASS(TKvkbmMemTable)
public:
    explicit TKvkbmMemTable(rtl::TComponent* AOwner = nullptr);
    ~TKvkbmMemTable() override;

    bool FilterTags = false;
    int32_t FilterTag = 0;
    int32_t UpdateFieldId = 0;
    int32_t UpdateValueFieldId = 0;
    rtl::TStringList* SQL() const { return FSQL; }
    void SetSQL(const rtl::TStringList* Value);
    std::string TableName;
    std::string Databasename;
    std::string Sessionname;
    bool IsDeltaHandler = false;
    bool BulkInsert = false;
    int32_t BulkGeneratorCount = 0;
    std::string GeneratorName;
    std::string GeneratorField;
    bool AutoGenerator = false;
    bool AutoUpdateDelta = false;
    std::string CvsDateFormat = "mm/dd/yyyy";
    std::string CvsDateTimeFormat = "mm/dd/yyyy hh:nn:ss";
    int32_t MasterReactionTime = 30;
    bool EnableVersioningAtOpening = false;
    std::function<void(rtl::TObject* Sender)> SplashScreen;
    // Called after each reload by the timer.
    std::function<void(rtl::TObject* Sender)> OnReload;

    bool UseMasterTimer() const { return FUseMasterTimer; }
    void SetUseMasterTimer(bool Value);
    bool MasterTimerEnable() const { return FMasterTimerEnable; }
    void SetMasterTimerEnable(bool Value);
    QTimer* MasterTimer() const { return FTimer; }
    // What a timer tick does: reload the rows from the database.
    void ReloadFromTimer();

    virtual void Refresh();
    void UpdateDelta();
    int32_t NextKey();
    int32_t LastKey() const { return FLastKey; }
    int32_t Decimals() const { return FDecimals; }

protected:
    void DoAfterOpen() override;
    void DoAfterInsert() override;
    void DoBeforeClose() override;
    void InternalInitFieldDefs() override;

private:
    TUniKvQuery* MakeLoadingQuery();
    void LoadRows();

    rtl::TStringList* FSQL;
    int32_t FLastKey = -1;
    TUniKvQuery* FLoadingQuery = nullptr;
    QTimer* FTimer = nullptr;
    bool FUseMasterTimer = false;
    bool FMasterTimerEnable = false;
    bool FReloadVersioning = false;
    int32_t FDecimals = 2;
};
