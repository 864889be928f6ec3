// Start-up and shut-down of the component translation library (kelI18nComp):
// the translator's component rules and the walk over Qt forms.
#pragma once

void kelI18nCompInitialize();
void kelI18nCompFinalize();
