/*
 * Implements the employee's French payroll options. It publishes ID, Employee and eighteen boolean
 * flags. The same eighteen flags go into the expression tree under "France" with literal keys. Two
 * of those keys differ from the member names: ZoneFranche for ZoneFranceh and
 * PrimeDeVacancePayAtVacation for PrimeVPayAtVacation. Records are ordered by employee alone.
 * After the base record's part, only ZoneFranceh gets a column of its own, named ZoneFranche.
 */
#include "un_EmployeeOptionFrance.h"

#include "ClassBuilder.h"
#include "kelExpression.h"
#include "un_Compare.h"

// The macro turns the member's name into its published name and uses the member pointer for both
// reading and writing. The published name therefore keeps the member's spelling, such as
// ZoneFranceh, even where the tree key and the column use other names.
#define FRANCE_FLAG(Name) .Property(#Name, &TEmployeeOptionFrance::Name, &TEmployeeOptionFrance::Name)
RTL_IMPLEMENT_CLASS(TEmployeeOptionFrance, TEmployeeRecord,
    .Property("ID", &TEmployeeOptionFrance::GetID, &TEmployeeOptionFrance::SetID)
    .Property("Employee", &TEmployeeOptionFrance::GetEmployee, &TEmployeeOptionFrance::SetEmployee)
    FRANCE_FLAG(Administratif)
    FRANCE_FLAG(Abattement)
    FRANCE_FLAG(PrimeTransport)
    FRANCE_FLAG(IndemniteJournaliser)
    FRANCE_FLAG(Precarite)
    FRANCE_FLAG(ZoneFranceh)
    FRANCE_FLAG(Supplementair)
    FRANCE_FLAG(Bocal)
    FRANCE_FLAG(Conges)
    FRANCE_FLAG(TransfertCP)
    FRANCE_FLAG(TransfertCPmois)
    FRANCE_FLAG(IndemniteJournaliere)
    FRANCE_FLAG(SubrogationSalaire)
    FRANCE_FLAG(PrimeDeVacance)
    FRANCE_FLAG(PrimeVPayAtVacation)
    FRANCE_FLAG(Prime13emeMois)
    FRANCE_FLAG(Prime13MoisMethodCalcul)
    FRANCE_FLAG(CaisseDeConges))
#undef FRANCE_FLAG

TkelCompare TEmployeeOptionFrance::CompareTo(rtl::TObject* Obj)
{
    // Only the employee id is compared, so two option records of one employee compare equal.
    return TCompare::Integers(GetEmployee(), Other<TEmployeeOptionFrance>(Obj)->GetEmployee());
}

TkelExpressionTree* TEmployeeOptionFrance::CreateExpressionTree()
{
    using RecordTree::Boolean;
    // The keys are literal strings, separate from the member names, so renaming a member leaves
    // the names that expressions use unchanged. The key order differs from the property
    // registration order.
    return RecordTree::NewTree(TEmployeeOptionFranceTreeNames::France(),
                               {{"Administratif", Boolean(Administratif)},
                                {"Abattement", Boolean(Abattement)},
                                {"IndemniteJournaliser", Boolean(IndemniteJournaliser)},
                                {"PrimeTransport", Boolean(PrimeTransport)},
                                {"ZoneFranche", Boolean(ZoneFranceh)},
                                {"Conges", Boolean(Conges)},
                                {"Bocal", Boolean(Bocal)},
                                {"Supplementair", Boolean(Supplementair)},
                                {"Precarite", Boolean(Precarite)},
                                {"TransfertCP", Boolean(TransfertCP)},
                                {"TransfertCPmois", Boolean(TransfertCPmois)},
                                {"IndemniteJournaliere", Boolean(IndemniteJournaliere)},
                                {"SubrogationSalaire", Boolean(SubrogationSalaire)},
                                {"PrimeDeVacance", Boolean(PrimeDeVacance)},
                                {"PrimeDeVacancePayAtVacation", Boolean(PrimeVPayAtVacation)},
                                {"Prime13emeMois", Boolean(Prime13emeMois)},
                                {"Prime13MoisMethodCalcul", Boolean(Prime13MoisMethodCalcul)},
                                {"CaisseDeConges", Boolean(CaisseDeConges)}});
}

void TEmployeeOptionFrance::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalDefineObject(Writer);
    // ZoneFranche is the only column this class adds after the base record's columns, and read and
    // write below handle the same one.
    Writer->DefineBooleanProperty(TEmployeeOptionFranceRelationNames::ZoneFranche());
}

void TEmployeeOptionFrance::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    TEmployeeRecord::RelationalReadObject(Reader);
    // The column named ZoneFranche is read into the member ZoneFranceh.
    ZoneFranceh = Reader->ReadBooleanProperty(TEmployeeOptionFranceRelationNames::ZoneFranche());
}

void TEmployeeOptionFrance::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    TEmployeeRecord::RelationalWriteObject(Writer);
    // The value is written under the same column name it is read from, so a round trip keeps the
    // flag.
    Writer->WriteBooleanProperty(TEmployeeOptionFranceRelationNames::ZoneFranche(), ZoneFranceh);
}
