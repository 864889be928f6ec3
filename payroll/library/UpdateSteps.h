// The dated update steps of 2013 that bring a payroll database to the
// program's schema and reference data. libvantrel.so exports each one under
// its own name (vantrel.h); the update runner (DMVersionManagement.h) calls
// them by name inside the step's transaction on the login connection.
//
// Every step answers true when it completes and raises on the first database
// or file error, so that the runner rolls the whole step back. Steps that
// change the schema test first what they change, so that they are safe to run
// again; data steps rely on the runner running them once.
#pragma once

#include "vantrel.h"

#include <string>

namespace UpdateSteps {

#define UPDATE_STEPS_DECLARE(Name) bool Name();
VANTREL_UPDATE_STEPS(UPDATE_STEPS_DECLARE)
#undef UPDATE_STEPS_DECLARE

// Runs the step Name; raises "Update method <Name> is not found" for a name
// that is no step.
bool RunStep(const std::string& Name);

// The texts of the stored procedures and the trigger that the steps create
// (CREATE OR ALTER, one statement each, without terminator).
extern const char* const SpDaysProject;
extern const char* const SpOutstandingItem;
extern const char* const SpOutstandingInvoices;
extern const char* const TriggerBoekstukAd0;

}  // namespace UpdateSteps
