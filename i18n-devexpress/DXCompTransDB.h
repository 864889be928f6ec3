// Component rules for the grid, bars, docking, page and tab controls and the
// editors, installed as the translator's component hook (they run before its
// rule table). Each routine tries its rows in order; the first matching row
// decides; no row gives false. They keep no state, write no log and leave the
// walk over owned components to the translator. docs/architecture.md maps the
// rows onto Qt classes and ours.
#pragma once

#include "kelTranslator.h"

class TkelLog;

// Bars, status bar and docking.
bool DXBCompTrans(TkelComponent Component, IkelTranslator* Translator, TkelLog* Log);
// Grid, editors, page and tab controls, and the parts our composite widgets
// build from stock controls.
bool DXQGCompTrans(TkelComponent Component, IkelTranslator* Translator, TkelLog* Log);
// Both, as one hook: DXQGCompTrans, then DXBCompTrans when it answered false.
bool DXCompTrans(TkelComponent Component, IkelTranslator* Translator, TkelLog* Log);
