/*
 * Implements illness course items and the stretch order that both course items and illness cases
 * use. A stretch is a lower bound, an upper bound that may be missing, and a recovery flag. Closed
 * stretches compare as date-time periods, while an open stretch is placed after a closed one
 * unless its start lies inside it. A recovery item's end date is its lower bound, and an open
 * upper bound is stored empty and read back as nil.
 */
#include "un_IllnessCourse.h"

#include "ClassBuilder.h"
#include "un_Compare.h"
#include "kelDateSupport.h"

RTL_IMPLEMENT_CLASS(TIllnessCourseItem, TkelOrderedItem,
    .Property("ID", &TIllnessCourseItem::GetID, &TIllnessCourseItem::SetID)
    .Property("IllnessItem", &TIllnessCourseItem::GetIllnessItem, &TIllnessCourseItem::SetIllnessItem)
    .Property("Percentage", &TIllnessCourseItem::GetPercentage, &TIllnessCourseItem::SetPercentage)
    .Property("Remarks", &TIllnessCourseItem::GetRemarks, &TIllnessCourseItem::SetRemarks))

namespace {

constexpr const char* LowerBoundName = "LowerBound";
constexpr const char* UpperBoundName = "UpperBound";

// Whether Moment lies inside the stretch, both bounds excluded, the stretch
// taken in order first. A missing moment lies inside nothing.
bool StrictlyInside(TkelDateTime* Moment, const TIllnessStretch& Stretch)
{
    if (!Moment)
        return false;
    rtl::Owned<TkelDateTimePeriod> period(new TkelDateTimePeriod(Stretch.Lower, Stretch.Upper));
    return period->Includes(Moment, false, false, true);
}

// A missing date first, two missing ones equal.
TkelCompare CompareLowerBounds(TkelDateTime* A, TkelDateTime* B)
{
    if (A && B)
        return A->CompareTo(B);
    return TCompare::Integers(A ? 1 : 0, B ? 1 : 0);
}

}  // namespace

TkelCompare CompareIllnessStretches(const TIllnessStretch& A, const TIllnessStretch& B)
{
    // When both stretches are closed, they are ordered as periods.
    if (A.Upper && B.Upper) {
        rtl::Owned<TkelDateTimePeriod> a(new TkelDateTimePeriod(A.Lower, A.Upper));
        rtl::Owned<TkelDateTimePeriod> b(new TkelDateTimePeriod(B.Lower, B.Upper));
        return TCompare::DateTimePeriods(a.Get(), b.Get());
    }
    // Here A is open and B closed. Take B from day 10 to day 20: an A opening on day 25 lies
    // outside, so A is greater, while an A opening on day 15 lies inside and falls through to the
    // steps below.
    if (!A.Upper && B.Upper && !StrictlyInside(A.Lower, B))
        return cmpGreater;
    // The mirror case: B is open, A is closed, and A comes first unless B's start lies inside A.
    if (A.Upper && !B.Upper && !StrictlyInside(B.Lower, A))
        return cmpSmaller;
    // Reached for two open stretches, or for an open one starting inside a closed one. With a
    // recovery on either side only the starts decide; otherwise the two count as equal.
    if (A.IsRecovery || B.IsRecovery)
        return CompareLowerBounds(A.Lower, B.Lower);
    return cmpEqual;
}

TIllnessCourseItem::~TIllnessCourseItem() = default;

TkelDateTime* TIllnessCourseItem::GetEndDate() const
{
    // A recovery is a single moment, so its end is its lower bound and any upper bound is ignored.
    return IsRecovery() ? FLowerBound.Get() : FUpperBound.Get();
}

TkelCompare TIllnessCourseItem::CompareTo(rtl::TObject* Obj)
{
    auto* other = dynamic_cast<TIllnessCourseItem*>(Obj);
    if (!other)
        throw rtl::EInvalidCast("Invalid typecast. TIllnessCourseItem expected.");
    // Course items order first by IllnessItem, compared as integers, so each case's items lie
    // together before the stretches are compared.
    TkelCompare result = TCompare::Integers(FIllnessItem, other->FIllnessItem);
    if (result != cmpEqual)
        return result;
    return CompareIllnessStretches({FLowerBound.Get(), FUpperBound.Get(), IsRecovery()},
                                   {other->FLowerBound.Get(), other->FUpperBound.Get(), other->IsRecovery()});
}

void TIllnessCourseItem::RelationalDefineObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->DefinePublishedProperties(this);
    Writer->DefineDateTimeProperty(LowerBoundName);
    Writer->DefineDateTimeProperty(UpperBoundName);
}

void TIllnessCourseItem::RelationalWriteObject(TkelRelationalSerializationWriter* Writer)
{
    Writer->WritePublishedProperties(this);
    // The lower bound is always written, but the upper value written is GetEndDate, so a recovery
    // stores its lower bound as its upper bound too.
    Writer->WriteDateTimeProperty(LowerBoundName, FLowerBound.Get());
    // An open stretch leaves the value empty, which reads as the null date.
    if (TkelDateTime* end = GetEndDate())
        Writer->WriteDateTimeProperty(UpperBoundName, end);
}

void TIllnessCourseItem::RelationalReadObject(TkelRelationalSerializationReader* Reader)
{
    Reader->ReadPublishedProperties(this);
    SetLowerBound(Reader->ReadDateTimeProperty(LowerBoundName));
    rtl::ItemRef<TkelDateTime> upper(Reader->ReadDateTimeProperty(UpperBoundName));
    // The null date becomes nil, so a stretch stored open reads back open; a recovery reads back
    // with its upper bound equal to its lower bound, which GetEndDate ignores anyway.
    SetUpperBound(TkelDateSupport::IsNullDate(upper.Get()) ? nullptr : upper.Get());
}
