/*
 * Defines the process-wide service pointers, which stay null until start-up sets them, and the
 * shared dialog filters and grid captions, which stay empty until FillSharedTexts fills them.
 */
#include "EdGlobals.h"

#include "EdMessages.h"

std::string GExeDir;
TkelLog* GLog = nullptr;
TkelMultiTranslate* GTranslator = nullptr;
TkelUserMessaging* GUserMessaging = nullptr;
TMessages* GMessages = nullptr;
TSettings* GSettings = nullptr;
TCountrySet* GCountrySet = nullptr;
TLanguageSet* GLanguageSet = nullptr;

std::string TDBFilter;
std::string RDBFilter;
std::string IBFilter;
std::string INIFilter;
std::string AllFilter;
std::string LogFilter;
std::string CSVFilter;
std::string SupportedFilter;
std::string SentenceCaption;
std::string StatusCaption;
std::string BaseRegionCaption;
const std::array<std::string, 5> StatusCaptions = {"<None>", "To be translated", "To be checked", "Do not translate",
                                                   "Final"};

void FillSharedTexts()
{
    // Each filter is a translated description, then '|' and the ';'-separated patterns the dialog
    // matches; SaveFilter joins several of them with '|'.
    TDBFilter = Tr("Translation databases") + " (*.tdb)|*.tdb";
    RDBFilter = Tr("Region databases") + " (*.rdb)|*.rdb";
    IBFilter = Tr("InterBase databases") + " (*.gdb,*.idb)|*.gdb;*.idb";
    INIFilter = Tr("Ini files") + " (*.ini)|*.ini";
    AllFilter = Tr("All files") + " (*.*)|*.*";
    LogFilter = Tr("Log files") + " (*.html; *.txt)|*.html; *.txt";
    CSVFilter = Tr("Comma Separated Value files") + " (*.csv)|*.csv";
    SupportedFilter = Tr("Supported file types") + " (*.tdb;*.rdb;*.csv)|*.tdb;*.rdb;*.csv";
    // Captions are translated once here, so a later change of language needs another call.
    SentenceCaption = Tr("Sentence");
    StatusCaption = Tr("Status");
    BaseRegionCaption = Tr("Base region");
}
