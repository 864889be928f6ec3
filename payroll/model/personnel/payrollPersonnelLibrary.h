// Start-up and shut-down of the personnel and income-tax model part of the
// payroll library: registers its model classes with the serialisation class
// registry. Idempotent; initialises the wage engine part first.
#pragma once

void payrollPersonnelInitialize();
void payrollPersonnelFinalize();
