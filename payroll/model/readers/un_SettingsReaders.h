// The readers of the wage-calculation definitions (allowance code tables,
// wage calculations, stored calculations, wage periods) and of the settings an
// employee's tax options carry (hour, illness and vacation-free-time (VFT)
// settings, their hour kinds, supplements and the VFT reservation rules).
//
// The SQL text of every reader is made by a function of its own, apart from
// running it (un_PeriodEmployeeReaders.h). Code tables are read by their keys
// (an empty ids text: every row); settings by employee relation ids (1499 per
// "in" list). The readers of wage calculations, stored calculations and wage
// periods serve their model classes; the others are made with the model class
// they serve (the allowance code tables: TAllowance, TAllowanceDistribution and
// TAllowanceTaxabilityKind of the calculation part; the settings classes are
// those of the calculation part too: hour settings, supplements, VFT settings).
#pragma once

#include "un_DataReaders.h"

#include <cstdint>
#include <string>
#include <vector>

class TkelNameOrderedSet;

// ---------------------------------------------------------------- SQL texts

// The allowances with their fiscal type and the employer's daily maximum.
// The employer side is the first row of TBL_WERKGEVER_BEREKENING (lowest
// WG_ID), taken as a one-row derived table, so that each allowance comes once
// however many rows that table holds; without an employer row no allowance
// is read.
TSqlLines AllowanceSql(const std::string& Ids);
TSqlLines AllowanceDistributionSql(const std::string& Ids);
TSqlLines AllowanceTaxabilityKindSql(const std::string& Ids);
TSqlLines WageCalculationSql(const std::string& Ids);
TSqlLines StoredWageCalculationSql(const std::string& Ids);
TSqlLines WagePeriodSql(const std::string& Ids);
// The hour kinds by HK_ID: the kinds that hour items, correction hours and the
// hour-kind entries of the illness and VFT settings refer to.
TSqlLines HourKindSql(const std::string& Ids);
// An employee's illness cases (owner key "Illness", the employee), one per
// case with a start date.
TSqlLines IllnessCaseSql(const std::string& EmployeeIds);
// The course of each case (owner key "Course", the case): the stretch of the
// illness from its first to its last day (paid at 100; open without a last
// day), and, when the case has a last day, the recovery on the day after it
// (percentage 0), so that the case ends when the recovery starts and the two
// stretches do not overlap (overlapping stretches order as equal). Two
// selects, the recoveries second; course ids are twice the case's id, plus
// one for the recovery.
std::vector<TSqlLines> IllnessCourseSql(const std::string& EmployeeIds);

// One row per employee; every one-to-one relation column holds the employee id.
TSqlLines TaxOptionsSql(const std::string& EmployeeIds);
TSqlLines TaxHourSettingsSql(const std::string& EmployeeIds);
TSqlLines TaxIllnessSettingsSql(const std::string& EmployeeIds);
TSqlLines TaxVFTSettingsSql(const std::string& EmployeeIds);

// The hour kinds of the illness settings (":SettingType" 1) or of the VFT
// settings (":SettingType" 0), owned by the settings of their employee.
enum class THourKindSetting { Illness, VFT };
TSqlLines TaxSettingsHourKindSql(THourKindSetting Setting, const std::string& EmployeeIds);
int32_t HourKindSettingType(THourKindSetting Setting);

// An employee's supplements: experience-years supplements (code 2),
// jubilee supplements (code -1) and the others.
enum class TSupplementKind { ExperienceYears, Jubilate, Other };
TSqlLines SupplementsSql(TSupplementKind Kind, const std::string& EmployeeIds);

// The seven selects of the VFT reservation rules, in reading order: experience
// years, bonus hours, default by days, default by percentage, age, settled
// and payment; none for an employee without VFT.
std::vector<TSqlLines> VFTReservationSettingsSql(const std::string& EmployeeIds);

// ---------------------------------------------------------------- readers

// A code-table reader serving a model class.
class TServedRelationalDataReader : public TRelationalDataReader {
public:
    explicit TServedRelationalDataReader(const rtl::ClassInfo& Served) : FServed(Served) {}

protected:
    const rtl::ClassInfo& Served() const { return FServed; }

private:
    const rtl::ClassInfo& FServed;
};

// A per-employee reader serving a model class.
class TServedEmployeeDataReader : public TEmployeeDataDataReader {
public:
    explicit TServedEmployeeDataReader(const rtl::ClassInfo& Served) : FServed(Served) {}

protected:
    const rtl::ClassInfo& Served() const { return FServed; }

private:
    const rtl::ClassInfo& FServed;
};

class TAllowanceDataReader : public TServedRelationalDataReader {
public:
    using TServedRelationalDataReader::TServedRelationalDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

class THourKindDataReader : public TServedRelationalDataReader {
public:
    using TServedRelationalDataReader::TServedRelationalDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

class TIllnessCaseDataReader : public TServedEmployeeDataReader {
public:
    using TServedEmployeeDataReader::TServedEmployeeDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
};

class TIllnessCourseDataReader : public TServedEmployeeDataReader {
public:
    using TServedEmployeeDataReader::TServedEmployeeDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
};

class TAllowanceDistributionDataReader : public TServedRelationalDataReader {
public:
    using TServedRelationalDataReader::TServedRelationalDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

class TAllowanceTaxabilityKindDataReader : public TServedRelationalDataReader {
public:
    using TServedRelationalDataReader::TServedRelationalDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

// Wage calculations (TWageCalculation), by WAGE_ID.
class TWageCalculationDataReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

// Stored wage calculations (TStoredWageCalculation), by SWC_ID.
class TStoredWageCalculationDataReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

// Wage periods (TWagePeriod), by WP_ID.
class TWagePeriodDataReader : public TRelationalDataReader {
public:
    TkelClassReaderDataSetItem* Read(const std::string& Ids) const override;
};

class TTaxHourSettingsDataReader : public TServedEmployeeDataReader {
public:
    using TServedEmployeeDataReader::TServedEmployeeDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
};

class TTaxIllnessSettingsDataReader : public TServedEmployeeDataReader {
public:
    using TServedEmployeeDataReader::TServedEmployeeDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
};

class TTaxVFTSettingsDataReader : public TServedEmployeeDataReader {
public:
    using TServedEmployeeDataReader::TServedEmployeeDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
};

// The hour kinds of one setting type (":SettingType").
class TTaxSettingsHourKindDataReader : public TServedEmployeeDataReader {
public:
    TTaxSettingsHourKindDataReader(const rtl::ClassInfo& Served, THourKindSetting Setting)
        : TServedEmployeeDataReader(Served), FSetting(Setting)
    {
    }
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;

private:
    THourKindSetting FSetting;
};

class TTaxIllnessSettingsHourKindDataReader : public TTaxSettingsHourKindDataReader {
public:
    explicit TTaxIllnessSettingsHourKindDataReader(const rtl::ClassInfo& Served)
        : TTaxSettingsHourKindDataReader(Served, THourKindSetting::Illness)
    {
    }
};

class TTaxVFTSettingsHourKindDataReader : public TTaxSettingsHourKindDataReader {
public:
    explicit TTaxVFTSettingsHourKindDataReader(const rtl::ClassInfo& Served)
        : TTaxSettingsHourKindDataReader(Served, THourKindSetting::VFT)
    {
    }
};

// The three supplement readers differ only in their condition and value.
class TSupplementKindDataReader : public TServedEmployeeDataReader {
public:
    TSupplementKindDataReader(const rtl::ClassInfo& Served, TSupplementKind Kind)
        : TServedEmployeeDataReader(Served), FKind(Kind)
    {
    }
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;

private:
    TSupplementKind FKind;
};

class TExperienceYearsSupplementsDataReader : public TSupplementKindDataReader {
public:
    explicit TExperienceYearsSupplementsDataReader(const rtl::ClassInfo& Served)
        : TSupplementKindDataReader(Served, TSupplementKind::ExperienceYears)
    {
    }
};

class TJubilateSupplementsDataReader : public TSupplementKindDataReader {
public:
    explicit TJubilateSupplementsDataReader(const rtl::ClassInfo& Served)
        : TSupplementKindDataReader(Served, TSupplementKind::Jubilate)
    {
    }
};

class TSupplementsDataReader : public TSupplementKindDataReader {
public:
    explicit TSupplementsDataReader(const rtl::ClassInfo& Served)
        : TSupplementKindDataReader(Served, TSupplementKind::Other)
    {
    }
};

// The rules of all seven selects in one dataset, numbered 1..n in dataset
// order (SerializationName "VFTReservationSettings" and the number); ID keeps
// the employee id.
class TTaxVFTReservationSettingsDataReader : public TServedEmployeeDataReader {
public:
    using TServedEmployeeDataReader::TServedEmployeeDataReader;
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
};

// The model classes served by the settings that ReadSettings reads.
struct TTaxSettingsClasses {
    const rtl::ClassInfo& HourSettings;
    const rtl::ClassInfo& IllnessSettings;
    const rtl::ClassInfo& ExperienceYearsSupplement;
    const rtl::ClassInfo& JubilateSupplement;
    const rtl::ClassInfo& EmployeeSupplement;
    const rtl::ClassInfo& IllnessSettingsHourKind;
    const rtl::ClassInfo& VFTSettingsHourKind;
    const rtl::ClassInfo& VFTSettings;
    const rtl::ClassInfo& VFTReservationSettings;
};

// The tax options of employees (one row each, Options the settings document).
class TTaxOptionsDataReader : public TServedEmployeeDataReader {
public:
    TTaxOptionsDataReader(const rtl::ClassInfo& Served, const TTaxSettingsClasses& Settings)
        : TServedEmployeeDataReader(Served), FSettings(Settings)
    {
    }
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;

    // A new set (the caller's) of the items of the hour settings, illness
    // settings, experience-years, jubilee and other supplements, illness and
    // VFT hour kinds, VFT settings and VFT reservation rules of the
    // employees, read in that order.
    TkelNameOrderedSet* ReadSettings(const std::string& EmployeeIds) const;

private:
    TTaxSettingsClasses FSettings;
};
