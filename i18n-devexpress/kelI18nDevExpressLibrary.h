// Start-up and shut-down of the rule sets and resource-string translation for
// the grid, bars, docking, page controls and editors (kelI18nDevExpress).
#pragma once

void kelI18nDevExpressInitialize();
void kelI18nDevExpressFinalize();
