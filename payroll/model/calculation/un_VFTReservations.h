// The reservations a tax employee publishes to the wage rules: the tree
// "Reservations" with the balances and the period's accruals of the
// vacation-free-time (VFT) and save-as-you-earn (SYE) reservations, and the
// VFT ledger nodes of the current period taken from the ledger journal.
//
// Numbers are written with "." as decimal separator whatever the process-wide
// separators are (which are never changed here). Numbers reach the statements
// only as integers written here.
#pragma once

#include "Exceptions.h"
#include "Handles.h"
#include "kelItem.h"
#include "un_EmployeeSupport.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace db {
class TDataSet;
}
class TkelExpression;
class TkelExpressionTree;
class TReservationCollection;

// A ledger node that cannot be built: "Error creating cumulative journalnode
// <node>: <the error's own message>".
RTL_DECLARE_EXCEPTION(EVFTReservationExpressionException, rtl::Exception)

// Builds the ledger part of the tree "Reservations": below
// <ParentName>.<Name> (Reservations.VFT) one node per ledger heading of the
// VFT reservation group (ledger group 6) named by the heading's field name,
// with the expression "Self.Credit-Self.Debet", its "ID" and the values
// "Debet", "Credit", "Hours" and "Days", which the period's journal lines of
// the employee fill (the others stay "0.00"). Lives for one tree build;
// never compared (two builders are never equal).
class TVSReservation : public TkelOrderedItem, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TVSReservation)
public:
    explicit TVSReservation(int32_t EmployeeID = 0, int32_t PeriodID = 0);
    ~TVSReservation() override;

    const std::string Name = "VFT";
    const std::string ParentName = "Reservations";
    int32_t GetEmployeeID() const { return FEmployeeID; }
    int32_t GetPeriodID() const { return FPeriodID; }
    // The expressions of the node values, by "<heading id>.<value name>".
    const std::map<std::string, TkelExpression*>& Nodes() const { return FNodes; }

    // A new tree named Name (the caller's).
    TkelExpressionTree* CreateExpressionTree() override;
    // Inserts a copy of a new tree Name into Root and fills it (Fill(Root)).
    void BuildIn(TkelExpressionTree* Root);
    // When Target has an item at ParentName.Name: builds the nodes there,
    // resets their values and applies the journal of the period and the
    // employee. Without that item no statement runs.
    void Fill(TkelExpressionTree* Target);

    // The steps of Fill.
    void BuildNodes();
    void ResetValues();
    void OpenJournal(int32_t PeriodID, int32_t EmployeeID);
    void ApplyJournal(int32_t EmployeeID);
    void CloseJournal();

    // The statement texts, line by line.
    static std::vector<std::string> DescriptionStatement();
    static std::vector<std::string> NodeStatement();
    static std::vector<std::string> JournalStatement(int32_t PeriodID, int32_t EmployeeID);

    TkelCompare CompareTo(rtl::TObject* Obj) override;

protected:
    // An open dataset over the statement Lines on the library's database;
    // the caller owns it. Tests override it to watch the statements.
    virtual db::TDataSet* OpenQuery(const std::vector<std::string>& Lines);

private:
    std::string Location() const { return ParentName + "." + Name; }
    // The node of the current row of Rows with its values; false for a row
    // without a node name.
    bool AddNode(db::TDataSet* Rows);

    int32_t FEmployeeID;
    int32_t FPeriodID;
    // The tree the nodes are built in (not owned).
    TkelExpressionTree* FTarget = nullptr;
    std::map<std::string, TkelExpression*> FNodes;
    rtl::Owned<db::TDataSet> FJournal;
};

// An employee's VFT and SYE reservations (two collections made empty with it)
// with the current wage period's ID and the employee's id, which the tax
// employee sets.
//
// Its tree "Reservations" holds "VacationFreeTime" and "SaveYouEarn", each
// with "Values" (the balance of each reservation), "Incremental" and
// "Decremental" (the totals of increases and of decreases: of the current
// period for VFT, of all periods for SYE), one expression per reservation
// name; then the ledger nodes "VFT" (TVSReservation).
class TTaxEmployeeReservations : public TkelNonReferenceCountedInterfacedObject, public virtual ITaxExprTreeItem {
    RTL_DECLARE_CLASS(TTaxEmployeeReservations)
public:
    TTaxEmployeeReservations();
    ~TTaxEmployeeReservations() override;

    TReservationCollection* GetVFTReservations() const { return FVFTReservations.Get(); }
    TReservationCollection* GetSYEReservations() const { return FSYEReservations.Get(); }
    int32_t GetPeriodID() const { return FPeriodID; }
    void SetPeriodID(int32_t Value) { FPeriodID = Value; }
    int32_t GetEmployeeID() const { return FEmployeeID; }
    void SetEmployeeID(int32_t Value) { FEmployeeID = Value; }

    TkelExpressionTree* CreateExpressionTree() override;

private:
    rtl::Owned<TReservationCollection> FVFTReservations;
    rtl::Owned<TReservationCollection> FSYEReservations;
    int32_t FPeriodID = 0;
    int32_t FEmployeeID = 0;
};
