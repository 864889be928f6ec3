// The hourly wage of one hour item and its parts (base, supplements, the
// vocational-training bonus, hour and overtime surcharges, and the reduction
// for a payable percentage below 100), and whether an hour item continues the
// working day of the previous one (night shifts past midnight).
#pragma once

class IHourlyWageEmployee;
class THourItem;
class TTaxHourSettings;

class THourlyWage {
public:
    // The HourlyWage of the item's function, also stored as the item's
    // WageBase; 0 without a function (WageBase then keeps its value). A
    // correction hour item with a stored WageBase (not 0) keeps it.
    static double Base(THourItem* Item);
    // The sum of Calculate over the tax employee's supplements that apply to
    // the item, on the item's base. Logs "[Entry]" under
    // "HourlyWage.Supplements" (module WageCalculation).
    static double Supplements(THourItem* Item, IHourlyWageEmployee* TaxEmployee);
    // The same sum of CalculateVETBonus. Logs "[Entry]" under
    // "HourlyWage.VETBonus".
    static double VETBonus(THourItem* Item, IHourlyWageEmployee* TaxEmployee);
    // (Percentage - 100) % of the base, or of base and supplements unless the
    // hour settings say "without supplements"; 0 without a surcharge.
    static double HourSurcharge(THourItem* Item, IHourlyWageEmployee* TaxEmployee);
    static double OvertimeSurcharge(THourItem* Item, IHourlyWageEmployee* TaxEmployee);
    // (100 - PayablePercentage) % of base, supplements and both surcharges;
    // 0 at exactly 100.
    static double Reduction(THourItem* Item, IHourlyWageEmployee* TaxEmployee);
    // Base + Supplements + HourSurcharge + OvertimeSurcharge - Reduction.
    static double Total(THourItem* Item, IHourlyWageEmployee* TaxEmployee);
};

class THourItemSupport {
public:
    // Whether Item belongs to the working day of Previous. Items that start
    // on the same day continue it unless Previous is a night-shift
    // continuation (InShift); then, and when Item starts on a later day after
    // Previous ended at midnight, the pause from Previous's end to Item's
    // start must not exceed MaxNightshiftPause minutes, and NewInShift tells
    // whether Item continues as a night shift. An item without its period's
    // bounds continues nothing.
    static bool ContinuesShift(THourItem* Item, THourItem* Previous, TTaxHourSettings* Settings, bool InShift,
                               bool& NewInShift);
};
