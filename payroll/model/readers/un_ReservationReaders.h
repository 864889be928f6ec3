// Readers of an employee's reservations: the vacation-free-time (VFT) and
// save-as-you-earn (SYE) reservations and what accrues to them.
//
// Each reader has two forms:
// - Read(EmployeeIds) reads the stored reservations (TBL_VFT_RESERVATIONS) or
//   accruals (TBL_VFT_RESERVATION_ACCRUE) by the employees' ids.
// - ReadByKind(EmployeeIds, Kind) makes them from the ledger (Kind 1 = VFT,
//   2 = SYE; any other kind raises ERangeError): every ledger journal heading
//   of the employee's wage calculation marked as a reservation of the kind
//   (KGJ_VERDEEL1 6 for VFT, 9 for SYE) is one reservation; its accruals are
//   the employee's journal lines of that heading without a project, their hours
//   summed per period.
//
// Ids of the ledger form. A reservation's id (SerializationId and ID) is the
// employee id times 10000 plus the heading id; its accruals carry the same
// value as owner key (Construction) and ID. That value is an id of its own
// only for headings 0 to 9999 (heading 10000 of employee 1 would be heading 0
// of employee 2) and only while it fits in 32 bits (at most 2147483647, which
// employee 214748 reaches with heading 3647).
// The selects compute it only where both hold and leave it null otherwise;
// a read that meets such a row is refused with EOverflow naming the
// reservation, instead of giving two reservations one id or failing on the
// database's integer overflow. The name is "VFTReservation" (or
// "SYEReservation") followed by the employee id and the heading id as five
// digits: the decimal text of employee id times 100000 plus heading id,
// without the 32-bit arithmetic that overflows from employee 21475 on.
//
// The readers are made with the model classes they serve (recorded in their
// items).
#pragma once

#include "un_DataReaders.h"

#include <cstdint>
#include <string>

// The reservation kinds of ReadByKind.
inline constexpr int32_t VFTReservationKind = 1;
inline constexpr int32_t SYEReservationKind = 2;

// ---------------------------------------------------------------- SQL texts

// employee * 10000 + heading where that is a 32-bit id of its own (heading
// 0..9999, result 0..2147483647); null otherwise.
std::string ReservationIdExpression(const std::string& EmployeeColumn, const std::string& HeadingColumn);

// The stored reservations of the employees, by their key.
TSqlLines VFTReservationsSql(const std::string& EmployeeIds);
// The reservations of the kind made from the ledger headings of the
// employees' wage calculations. Raises ERangeError for another kind.
TSqlLines ReservationsByKindSql(const std::string& EmployeeIds, int32_t Kind);
// The stored accruals of the employees' reservations.
TSqlLines VFTReservationAccrueSql(const std::string& EmployeeIds);
// The accruals of the kind: one row per employee, period and heading with the
// summed hours of its journal lines without a project. Only headings with
// journal lines give rows. Raises ERangeError for another kind.
TSqlLines ReservationAccrueByKindSql(const std::string& EmployeeIds, int32_t Kind);

// ---------------------------------------------------------------- readers

// Reservations: TVFTReservation from the stored table and for kind 1,
// TSYEReservation for kind 2.
class TVFTReservationsDataReader : public TEmployeeDataDataReader {
public:
    TVFTReservationsDataReader(const rtl::ClassInfo& VFTReservation, const rtl::ClassInfo& SYEReservation)
        : FVFTReservation(VFTReservation), FSYEReservation(SYEReservation)
    {
    }
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
    TkelClassReaderDataSetItem* ReadByKind(const std::string& EmployeeIds, int32_t Kind) const;

private:
    const rtl::ClassInfo& FVFTReservation;
    const rtl::ClassInfo& FSYEReservation;
};

// Accruals (TReservationAccrue) of the stored reservations or of one kind.
class TVFTReservationAccrueDataReader : public TEmployeeDataDataReader {
public:
    explicit TVFTReservationAccrueDataReader(const rtl::ClassInfo& ReservationAccrue) : FServed(ReservationAccrue) {}
    TkelClassReaderDataSetItem* Read(const std::string& EmployeeIds) const override;
    TkelClassReaderDataSetItem* ReadByKind(const std::string& EmployeeIds, int32_t Kind) const;

private:
    const rtl::ClassInfo& FServed;
};
