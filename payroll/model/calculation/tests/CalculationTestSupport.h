// Shared pieces of the calculation part's tests: a round trip through the
// relational dataset writer and reader, dates and periods by their fields,
// and wage periods.
#pragma once

#include "DataSet.h"
#include "Handles.h"
#include "kelDataSetReader.h"
#include "kelDataSetSn.h"
#include "kelDataSetWriter.h"
#include "kelDate.h"
#include "kelDateTime.h"
#include "kelLog.h"
#include "kelMessage.h"
#include "kelSets.h"
#include "un_WagePeriod.h"

#include <string>

namespace calculationtest {

template <class T>
using Owned = rtl::Owned<T>;

// Keeps the texts of the problems (errors and warnings) logged.
class TProblemLog : public TkelLog {
    RTL_DECLARE_CLASS(TProblemLog)
public:
    TProblemLog() { SetLevel(llAll); }
    std::string Problems;

protected:
    void WriteMessage(const TkelMessage& m) override
    {
        if (m.GetMessageType() != mtkDebug)
            Problems += m.Text() + "\n";
    }
};

// The datasets a writer filled, and a reader over them.
struct TStore {
    Owned<TkelNameOrderedSet> sets{rtl::New<TkelNameOrderedSet>()};
    Owned<TkelNameOrderedSet> readerSets;
    Owned<TProblemLog> log{rtl::New<TProblemLog>()};
    Owned<TkelDataSetReader> reader;

    void Write(const std::string& Name, rtl::TObject* Obj)
    {
        Owned<TkeldxMemDataSetWriter> writer(rtl::New<TkeldxMemDataSetWriter>(sets.Get(), log.Get()));
        writer->WriteObject(Name, Obj);
    }

    db::TDataSet* DataSet(const std::string& ClassName)
    {
        auto* item = rtl::As<TkelDataSetItem>(sets->GetByName(ClassName));
        return item ? item->DataSet() : nullptr;
    }

    // A new reader over every dataset written; the object read as Name (the
    // caller's reference).
    rtl::TObject* Read(const std::string& Name)
    {
        readerSets.Reset(rtl::New<TkelNameOrderedSet>());
        for (int32_t i = 0; i < sets->GetSize(); ++i) {
            auto* written = rtl::As<TkelDataSetItem>(sets->GetElement(i));
            if (auto* classItem = dynamic_cast<TkelClassWriterDataSetItem*>(written))
                readerSets->Add(rtl::New<TkelClassReaderDataSetItem>(classItem, classItem->ItemClass()));
            else if (auto* link = dynamic_cast<TkelManyToManyRelationDataSetItem*>(written))
                readerSets->Add(link);
        }
        reader.Reset(rtl::New<TkelDataSetReader>(readerSets.Get(), log.Get()));
        return reader->ReadObject(Name);
    }
};

inline TkelDate* NewDate(int32_t Year, int32_t Month, int32_t Day)
{
    return rtl::New<TkelDate>(Year, Month, Day);
}

inline TkelDateTime* NewDateTime(int32_t Year, int32_t Month, int32_t Day, int32_t Hour, int32_t Minute = 0)
{
    return rtl::New<TkelDateTime>(Year, uint8_t(Month), uint8_t(Day), uint8_t(Hour), uint8_t(Minute), uint8_t(0),
                                  uint16_t(0), nullptr);
}

// A period of one day from hour From to hour To.
inline TkelDateTimePeriod* NewHours(int32_t Year, int32_t Month, int32_t Day, int32_t From, int32_t To)
{
    return new TkelDateTimePeriod(NewDateTime(Year, Month, Day, From), NewDateTime(Year, Month, Day, To));
}

// "yyyy-mm-dd" of the date, "none" without one.
inline std::string DateText(const TkelCustomDateTime* Date)
{
    if (!Date)
        return "none";
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", Date->GetYear(), Date->GetMonth(), Date->GetDay());
    return text;
}

// Month Nr of 2026 as wage period ID 100 + Nr.
inline TWagePeriod* NewMonth(int32_t Nr, int32_t Year = 2026)
{
    auto* upper = NewDate(Year, Nr, 1);
    upper->AddMonths(1);
    upper->SubDays(1);
    auto* period = new TWagePeriod();
    period->SetNr(Nr);
    period->SetID(100 + Nr);
    period->SetLowerBound(NewDate(Year, Nr, 1));
    period->SetUpperBound(upper);
    return period;
}

}  // namespace calculationtest
