// Constants shared by the payroll forms: the service-desk marker, the default
// InterBase user and password, the work-order status texts and the setting
// names (with the account codes, flags, type codes, two messages and wizard
// action names that share their table).
#pragma once

#include <array>
#include <string>
#include <string_view>

// Compared with the registry value "Tlgn" of the local configuration.
inline constexpr std::string_view KvServicedesk = "KvServicedesk";
// The default InterBase user.
inline constexpr std::string_view KvDefaultIBUser = "SYSDBA";

// The default InterBase password is a setting: it starts as the value the
// forms have always used and the host may replace it. It is never logged.
const std::string& KvDefaultIBPassword();
void SetKvDefaultIBPassword(const std::string& Value);

// The work-order status texts, in order.
inline constexpr std::array<std::string_view, 7> KvWorkOrderStatusTexts = {
    "In behandeling", "Goed gekeurd", "Afgekeurd", "Nog te plannen", "Scheduled", "Afsluiten", "Niet gegaan"};

// Setting names, then account codes, flag letters, type codes, two messages
// and the wizard action names, in order.
inline constexpr std::array<std::string_view, 126> KvConstTexts = {
    "ShowInformationScreen", "ExportSnelstartDebtorExtraNameSeparately", "SaveGridLayouts", "DefaultDagboek",
    "UseLaatsteDagboek", "EigenVermogenGrootboek", "JournalVatDifferences", "JournalForVatBooking",
    "VatDecalarationPeriodType", "BtwGrootboek", "AccountNumberForVatBooking", "LoonbelGrootboek",
    "SocLastenGrootboek", "PensioenGrootboek", "UseAutoAfschriftDesc", "AutoAfschriftDesc",
    "AccountCostReservation", "VatContactName", "VatContactPhone", "VatSmtpServerName", "VatSmtpServerPort",
    "VatImapServerName", "VatImapServerPort", "VatUsername", "VatPassword", "VatUserId", "VAT_USER_EMAIL",
    "VAT_OB_INZEND_ADRES", "VAT_PROCES_ID", "TelebankAutoMatchOnlyEmptyLines", "MisInterimRubriqueId",
    "PasswordNeverTheSame", "PasswordExpires90days", "DefaultPeriodeEenheid", "ViewPersonenEnProjecten",
    "ViewUitgebreidGrid", "AlleUrenOphalen", "AantalPeriodesVoorHuidig", "AantalPeriodesNaHuidig",
    "BorderDagenVisible", "PersoonKolomBreedte", "ProjectKolomBreedte", "AutomatischFeestdagenToekennen",
    "WnmFunctieGridGebruiken", "GeenWnmGebouwFunctieGebruiken", "DisplayHourTypeShortName",
    "AllowOverlappingHours", "AllowOverlappingHoursRoster", "AllowCopyHoursOver", "DisplayEmployeeContracts",
    "HideGreenLines", "CheckProjectValidity", "CheckForContract", "CheckForEmployeeContract",
    "SetOnOffClosedPeriodChecking", "DisplayAllContracts", "KeepInputManuallyHours", "ConvertSurchargeHours",
    "ShowWeekNumber", "KeepHistoryRoster", "FilterProjectGrid", "FilterContractGrid", "FilterTaskGrid",
    "ConvertHolidayToSpecialLeave", "ConvertHolidayToVacation", "AutoCalcTaskPlanHours",
    "CloseTasksOOSEmployee", "SplitLinesClieop", "SeparatePaymentOnceModifiedAmountToPay",
    "PaymentListDocumentsFolder", "PaymentListOneGroupForEachInvoice", "PaymentListAutoMakePaybleGroups",
    "UseInvoiceSpecification", "InvoicePerWorkOrder", "InvoiceUseWorkOrderSortOrder", "UseInvoiceFrequency",
    "UseWorkorderAsInvoiceText", "StartWithTheFirstTypeOfReminder", "MakeRemindersOutOfCreditInvoices",
    "MakeRemindersOutOfNonExpiredInvoices", "MakeOnlyOneReminderPerDebtor", "AdresPrivatePersons",
    "RegionAsSignal", "RememberDatePeriod", "LoonAfdelingWnmVia", "DatabaseNamePreviousYear",
    "DatabaseNameSameYear", "DataBaseNamePreviousYearSocial", "DataBaseNamePreviousYearFiscal",
    "NeverShowContractTempletesIncomplete", "NeverShowContractTariffInvoiceLines",
    "NeverShowRemarksIncomplete", "SHOWTEMPEMPL_INILLNESS", "NeverCompareCumulativeVersion",
    "NeverCheckEmployeesOutOfServiceConversion", "RigthVersionForCalculatedTaxSubsidyWages",
    "NeverCheckDateIllPreviousYear", "NeverCheckWagesTaxTablesApril2005", "EmployerNo",
    "FixedPeriodSalaryAllowaceCode", "MayWaoDiffBeZero", "ShowMessageToReorganizeHours", "DoNotRunWageChecks",
    "EnableWageDeclaration", "4500", "6000", "6100", "1400", "1600", "0022", "824", "F", "T",
    "UseSeparatePaymentRef", "BSKTP", "WNBSKTP", "HLBSTP", "ZKBSTP", "WNHLBSTP", "Vul de juiste datum in.",
    "Er is geen %s gekozen. Kies een %s.", "WIZ_INSERT", "WIZ_EDIT", "WIZ_DELETE", "WIZ_PRINT", "WIZ_CHECK"};
