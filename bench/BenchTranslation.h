// What the translation benchmarks share: a log that drops what it is given
// (at the normal level, as a program's: debug traces are not made at all), and
// the header lines of the region and translation databases they write. Include
// it in one file per benchmark program: it defines the log's class metadata.
#pragma once

#include "ClassBuilder.h"
#include "kelLog.h"

namespace benchtranslation {

class TDiscardLog : public TkelLog {
    RTL_DECLARE_CLASS(TDiscardLog)
public:
    TDiscardLog() { SetLevel(llNormal); }

protected:
    void WriteMessage(const TkelMessage&) override {}
};

// A region database of en_US and nl_NL, and the lines of a translation
// database up to its first sentence, en_US the base region.
inline const char* const kRegionDatabase =
    "[Header]\r\nVersion=1.0.0\r\nCompression=None\r\nRegions=en_US,nl_NL\r\nTimeZones=\r\n";
inline const char* const kTranslationHeader =
    "[Header]\r\nVersion=1.0.2\r\nCompression=None\r\nLanguages=en_US,nl_NL\r\nBaseLanguage=en_US\r\n"
    "[Sentences]\r\n";

}  // namespace benchtranslation

using benchtranslation::TDiscardLog;

RTL_IMPLEMENT_CLASS(TDiscardLog, TkelLog)
