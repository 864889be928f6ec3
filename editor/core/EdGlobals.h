// The editor's process-wide services and shared texts. The program block
// creates the services in a fixed order and frees them in the reverse order
// (EdStartup.h); while the program runs every part of it reaches them here.
#pragma once

#include <array>
#include <string>

class TCountrySet;
class TLanguageSet;
class TkelLog;
class TkelMultiTranslate;
class TkelUserMessaging;
class TMessages;
class TSettings;

// The folder of the program file, with a trailing separator.
extern std::string GExeDir;
extern TkelLog* GLog;  // the HTML log
extern TkelMultiTranslate* GTranslator;
extern TkelUserMessaging* GUserMessaging;
extern TMessages* GMessages;
extern TSettings* GSettings;
extern TCountrySet* GCountrySet;
extern TLanguageSet* GLanguageSet;

// File-dialog filters, "description (patterns)|patterns", filled at start-up
// (FillSharedTexts) with translated descriptions.
extern std::string TDBFilter;
extern std::string RDBFilter;
extern std::string IBFilter;
extern std::string INIFilter;
extern std::string AllFilter;
extern std::string LogFilter;
extern std::string CSVFilter;
extern std::string SupportedFilter;
// Column captions of the translation grids (translated).
extern std::string SentenceCaption;
extern std::string StatusCaption;
extern std::string BaseRegionCaption;
// The five sentence statuses in status order; stored data, never translated.
extern const std::array<std::string, 5> StatusCaptions;

// Fills the filters and captions above through the translator.
void FillSharedTexts();
