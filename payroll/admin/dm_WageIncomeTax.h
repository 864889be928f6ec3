// Income taxes read and written as model objects: the building block with
// which database updates change an income tax (its attributes above all).
//
//   TdmWageIncomeTax* module = rtl::New<TdmWageIncomeTax>();   // reads the taxes
//   if (module->LocateIncomeTax(7)) {
//       rtl::Owned<TIncomeTax> tax(module->ReadCurrentIncomeTax());
//       ... change tax ...
//       module->WriteIncomeTax(tax.Get());
//   }
#pragma once

#include "Handles.h"
#include "KvSession.h"

#include <cstdint>

class TIncomeTax;
class TKvkbmMemTable;
class TkelClassReaderDataSetItem;
class TkelDataSetItem;

class TdmWageIncomeTax : public TDMKorVane {
    RTL_DECLARE_CLASS(TdmWageIncomeTax)
public:
    // Makes the module's queries and sources, reads the income taxes
    // (OpenIncomeTaxes) and sets the template queries' SQL (SetIncomeTaxSql).
    explicit TdmWageIncomeTax(rtl::TComponent* AOwner = nullptr);
    ~TdmWageIncomeTax() override;
    // Releases the income-tax item, then the base module's destruction.
    void BeforeDestruction() override;

    TUniKvQuery* qryDisplayIncomeTaxes() const { return FqryDisplayIncomeTaxes; }
    TUniKvQuery* qrIncomeTaxTemplates() const { return FqrIncomeTaxTemplates; }
    TUniKvQuery* qrIncomeTaxes() const { return FqrIncomeTaxes; }
    TKvkbmMemTable* mtbIncomeTaxes() const { return FmtbIncomeTaxes; }
    // Shows the income taxes that OpenIncomeTaxes read, one row per tax.
    db::TDataSource* dsIncomeTax() const { return FdsIncomeTax; }
    // The taxes read, as the class dataset item of TIncomeTax over
    // qryDisplayIncomeTaxes; nil before the first OpenIncomeTaxes.
    TkelClassReaderDataSetItem* IncomeTaxItem() const { return FIncomeTaxItem.Get(); }

    // Reads the income taxes anew (every tax that a template links, ordered
    // by name) and makes a new item over them: the objects read before stay
    // as they were read, those read afterwards come from the database.
    void OpenIncomeTaxes();
    // The SQL of the template list and of the taxes of its current template.
    void SetIncomeTaxSql();
    // Moves dsIncomeTax to the tax ID; false when no tax has that id.
    bool LocateIncomeTax(int32_t ID);
    // The income tax of dsIncomeTax's current row with one item reference
    // for the caller (drop it with Free); nil when there is no row. Each call
    // makes a new object from the row as OpenIncomeTaxes read it.
    TIncomeTax* ReadCurrentIncomeTax();
    // Stores IncomeTax in TBL_INCOME_TAXES (one transaction, or the caller's
    // transaction when one runs); a tax without a stored id is inserted and
    // linked to its template. The caller holds IncomeTax (an item reference
    // of its own) while it is written.
    void WriteIncomeTax(TIncomeTax* IncomeTax);

private:
    void ReleaseIncomeTaxItem();

    TUniKvQuery* FqryDisplayIncomeTaxes;
    TUniKvQuery* FqrIncomeTaxTemplates;
    TUniKvQuery* FqrIncomeTaxes;
    TKvkbmMemTable* FmtbIncomeTaxes;
    db::TDataSource* FdsIncomeTax;
    db::TDataSource* FdsTemplates;
    // The module's reference on the item: the sets a read puts it in hold
    // their own for as long as they do.
    rtl::ItemRef<TkelClassReaderDataSetItem> FIncomeTaxItem;
};
