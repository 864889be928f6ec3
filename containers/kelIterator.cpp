/*
 * Forward and reverse iteration share one position counter over the snapshot; they differ only in
 * the end it is counted from, and both raise EListError once the counter reaches the snapshot's
 * length.
 */
#include "kelIterator.h"

#include "ClassBuilder.h"

#include <string>

RTL_IMPLEMENT_CLASS(TkelIterator, rtl::TObject)
RTL_IMPLEMENT_CLASS(TkelReverseIterator, TkelIterator)

rtl::TObject* TkelIterator::Next()
{
    return NextFromFront();
}

rtl::TObject* TkelIterator::NextFromFront()
{
    if (!HasNext())
        throw rtl::EListError("Iterator has no next element (position " + std::to_string(FPosition) + ")");
    return FItems[FPosition++];
}

rtl::TObject* TkelIterator::NextFromBack()
{
    if (!HasNext())
        throw rtl::EListError("Iterator has no next element (position " + std::to_string(FPosition) + ")");
    // Three entries: positions 0, 1, 2 read indices 2, 1, 0.
    return FItems[FItems.size() - 1 - FPosition++];
}

rtl::TObject* TkelReverseIterator::Next()
{
    return NextFromBack();
}
