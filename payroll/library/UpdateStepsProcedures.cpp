// The stored procedures and the trigger that the update steps create. The
// payroll schema (examples/payroll/schema.sql) carries the same texts.
#include "UpdateSteps.h"

namespace UpdateSteps {

// The distinct days of PERIOD on which the employee worked productively on the
// project. Hour records (of PERIOD and its neighbours, so that a block running
// over a period's edge is seen whole) are joined into blocks while a record
// starts no later than 5 minutes after the block's end; a block counts once
// for its first day when it began in PERIOD and holds productive hours.
const char* const SpDaysProject = R"(create or alter procedure SP_DAYS_PROJECT (EMPLOYEE integer, PERIOD integer, PROJECT integer)
returns (RESULT integer)
as
declare variable LOWER_BOUND date;
declare variable UPPER_BOUND date;
declare variable PRODUCTIVE integer;
declare variable RECORD_PERIOD integer;
declare variable BLOCK_START date;
declare variable BLOCK_END date;
declare variable BLOCK_PERIOD integer;
declare variable BLOCK_PRODUCTIVE integer;
declare variable BLOCK_DAY integer;
declare variable LAST_DAY integer;
begin
  RESULT = 0;
  if (EMPLOYEE is null or PERIOD is null or PROJECT is null) then
  begin
    suspend;
    exit;
  end
  BLOCK_START = '01/01/1900';
  BLOCK_END = '01/01/1900';
  BLOCK_PERIOD = null;
  BLOCK_PRODUCTIVE = 0;
  LAST_DAY = 19000101;
  for select wh.WH_LOWER_BOUND, coalesce(wh.WH_UPPER_BOUND, wh.WH_LOWER_BOUND), coalesce(hk.HK_PRODUCTIVE, 0), wh.WH_PERIOD
      from TBL_WAGE_HOURS wh inner join TBL_HOUR_KIND hk on wh.WH_KIND = hk.HK_ID
      where wh.WH_EMPLOYEE = :EMPLOYEE and wh.WH_PROJECT = :PROJECT
        and wh.WH_PERIOD between :PERIOD - 1 and :PERIOD + 1
      order by wh.WH_LOWER_BOUND
      into :LOWER_BOUND, :UPPER_BOUND, :PRODUCTIVE, :RECORD_PERIOD
  do
  begin
    if (LOWER_BOUND <= BLOCK_END + 5.0 / 1440) then
    begin
      BLOCK_PRODUCTIVE = BLOCK_PRODUCTIVE + PRODUCTIVE;
      if (UPPER_BOUND > BLOCK_END) then
        BLOCK_END = UPPER_BOUND;
    end
    else
    begin
      BLOCK_DAY = extract(year from BLOCK_START) * 10000 + extract(month from BLOCK_START) * 100 + extract(day from BLOCK_START);
      if (BLOCK_PERIOD = PERIOD and BLOCK_PRODUCTIVE > 0 and BLOCK_DAY <> LAST_DAY) then
      begin
        RESULT = RESULT + 1;
        LAST_DAY = BLOCK_DAY;
      end
      BLOCK_START = LOWER_BOUND;
      BLOCK_END = UPPER_BOUND;
      BLOCK_PERIOD = RECORD_PERIOD;
      BLOCK_PRODUCTIVE = PRODUCTIVE;
    end
  end
  BLOCK_DAY = extract(year from BLOCK_START) * 10000 + extract(month from BLOCK_START) * 100 + extract(day from BLOCK_START);
  if (BLOCK_PERIOD = PERIOD and BLOCK_PRODUCTIVE > 0 and BLOCK_DAY <> LAST_DAY) then
    RESULT = RESULT + 1;
  suspend;
end)";

// One open item: its invoice amount, booking, dates, day book and the days it
// is outstanding on REFDATE (from the invoice date, or with PAY_AFTERENDMONTH
// not "F" from the last day of the invoice's month).
const char* const SpOutstandingItem = R"(create or alter procedure SP_OUTSTANDING_ITEM (REFDATE date, INVOICENBR varchar(50), INTERNALRELID integer,
  LISTTP integer, ACCOUNTNBR integer, PAY_AFTERENDMONTH varchar(1), OPENAMOUNT double precision)
returns (BOOKINGNBR integer, INVOICEDATE date, EXPIREDATE date, INVOICEAMOUNT double precision,
  DAYSOUTSTANDING integer, JOURNAL varchar(100))
as
declare variable FOUND integer;
declare variable MONTH_DAYS integer;
declare variable MONTH_NR integer;
declare variable YEAR_NR integer;
declare variable MONTH_END date;
begin
  INVOICEAMOUNT = null;
  select first 1 sub.BR_VALUE_EX * sub.BR_DC
    from TBL_BOEKSTUKSUB sub
    inner join TBL_BOEKSTUK bs on bs.BS_ID = sub.BR_BS_ID
    inner join TBL_DAGBOEK dgb on dgb.DGB_ID = bs.BS_DGB_ID
    where sub.BR_REFERENTIE = :INVOICENBR
      and sub.BR_GBNR in (select d.DGB_GBNR from TBL_DAGBOEK d where d.DGB_DAGBOEKTP = :LISTTP)
    order by dgb.DGB_DAGBOEKTP
    into :INVOICEAMOUNT;
  FOUND = 0;
  for select first 1 bs.BS_BOEKSTUKNR, bs.BS_DATUM, bs.BS_VERVALDATUM, dgb.DGB_OMSCHRIJVING
      from TBL_BOEKSTUK bs inner join TBL_DAGBOEK dgb on dgb.DGB_ID = bs.BS_DGB_ID
      where bs.BS_REFERENTIE = :INVOICENBR and bs.BS_REL_ID = :INTERNALRELID and dgb.DGB_DAGBOEKTP = :LISTTP
      order by bs.BS_ID
      into :BOOKINGNBR, :INVOICEDATE, :EXPIREDATE, :JOURNAL
  do
    FOUND = 1;
  if (FOUND = 0) then
  begin
    EXPIREDATE = null;
    select first 1 bs.BS_BOEKSTUKNR, bs.BS_DATUM, dgb.DGB_OMSCHRIJVING
      from TBL_BOEKSTUK bs inner join TBL_DAGBOEK dgb on dgb.DGB_ID = bs.BS_DGB_ID
      where exists (select 1 from TBL_BOEKSTUKSUB sub
                    where sub.BR_BS_ID = bs.BS_ID and sub.BR_REFERENTIE = :INVOICENBR
                      and sub.BR_REL_ID = :INTERNALRELID and sub.BR_GBNR = :ACCOUNTNBR and sub.BR_DATUM <= :REFDATE)
      order by bs.BS_DATUM, bs.BS_ID
      into :BOOKINGNBR, :INVOICEDATE, :JOURNAL;
  end
  if (OPENAMOUNT = 0.00) then
    select max(sub.BR_DATUM) from TBL_BOEKSTUKSUB sub
      where sub.BR_REFERENTIE = :INVOICENBR and sub.BR_GBNR = :ACCOUNTNBR and sub.BR_REL_ID = :INTERNALRELID
      into :REFDATE;
  DAYSOUTSTANDING = null;
  if (INVOICEDATE is not null and REFDATE is not null) then
  begin
    if (PAY_AFTERENDMONTH = 'F') then
      DAYSOUTSTANDING = cast(REFDATE - INVOICEDATE as integer);
    else
    begin
      MONTH_NR = extract(month from INVOICEDATE);
      YEAR_NR = extract(year from INVOICEDATE);
      if (MONTH_NR in (4, 6, 9, 11)) then
        MONTH_DAYS = 30;
      else if (MONTH_NR = 2) then
      begin
        if ((mod(YEAR_NR, 4) = 0 and mod(YEAR_NR, 100) <> 0) or mod(YEAR_NR, 400) = 0) then
          MONTH_DAYS = 29;
        else
          MONTH_DAYS = 28;
      end
      else
        MONTH_DAYS = 31;
      MONTH_END = INVOICEDATE - extract(day from INVOICEDATE) + MONTH_DAYS;
      DAYSOUTSTANDING = cast(REFDATE - MONTH_END as integer);
    end
  end
  suspend;
end)";

// The open items on REFDATE of the relations of kind LISTTP + 10: one row per
// reference, relation and ledger account of the day books of type LISTTP,
// settled items left out unless HISTORIC is set, of one relation when
// RELATIONNBR is given (the relation whose number CN_MORE_ID it is).
const char* const SpOutstandingInvoices = R"(create or alter procedure SP_OUTSTANDING_INVOICES (REFDATE date, LISTTP integer, HISTORIC integer, RELATIONNBR integer)
returns (RELNBR integer, RELNAME varchar(100), INVOICENBR varchar(50), ACCOUNTNBR integer,
  INVOICEAMOUNT double precision, OPEN_AMOUNT double precision, INVOICEDATE date, EXPIREDATE date,
  DAYSOUTSTANDING integer, BOOKINGNBR integer, JOURNAL varchar(100), INTERNALRELID integer, REF date)
as
begin
  REF = null;
  if (RELATIONNBR is null and coalesce(HISTORIC, 0) = 0) then
    REF = REFDATE;
  for select nbr.CN_MORE_ID, rel.CN_LASTNAME, sub.BR_REFERENTIE, sub.BR_GBNR, sub.BR_REL_ID,
             sum(sub.BR_DC * sub.BR_VALUE_EX)
      from TBL_BOEKSTUKSUB sub
      inner join VW_RELATION rel on rel.REL_ID = sub.BR_REL_ID and rel.REL_KIND_ID = :LISTTP + 10
      inner join TBL_RELATIONS nbr on nbr.REL_ID = rel.REL_ID
      where sub.BR_DATUM <= :REFDATE
        and sub.BR_GBNR in (select d.DGB_GBNR from TBL_DAGBOEK d where d.DGB_DAGBOEKTP = :LISTTP)
        and (:RELATIONNBR is null or nbr.CN_MORE_ID = :RELATIONNBR)
      group by nbr.CN_MORE_ID, rel.CN_LASTNAME, sub.BR_REFERENTIE, sub.BR_GBNR, sub.BR_REL_ID
      having coalesce(:HISTORIC, 0) <> 0 or sum(sub.BR_DC * sub.BR_VALUE_EX) not between -0.0049 and 0.0049
      order by 1, 3
      into :RELNBR, :RELNAME, :INVOICENBR, :ACCOUNTNBR, :INTERNALRELID, :OPEN_AMOUNT
  do
  begin
    select BOOKINGNBR, INVOICEDATE, EXPIREDATE, INVOICEAMOUNT, DAYSOUTSTANDING, JOURNAL
      from SP_OUTSTANDING_ITEM(:REFDATE, :INVOICENBR, :INTERNALRELID, :LISTTP, :ACCOUNTNBR, 'F', :OPEN_AMOUNT)
      into :BOOKINGNBR, :INVOICEDATE, :EXPIREDATE, :INVOICEAMOUNT, :DAYSOUTSTANDING, :JOURNAL;
    suspend;
  end
end)";

// A deleted booking takes its purchase-approval items along.
const char* const TriggerBoekstukAd0 = R"(create or alter trigger TBL_BOEKSTUK_AD0 for TBL_BOEKSTUK
active after delete position 0
as
begin
  delete from tbl_invoice_approval_items where iai_invoice_booking_ref = old.bs_id;
end)";

}  // namespace UpdateSteps
