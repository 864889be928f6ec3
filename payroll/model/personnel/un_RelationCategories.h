// The categories of persons: civil states, functions, professions, titles.
#pragma once

#include "un_CategoryItem.h"

class TCivilStatus : public TCategoryItem {
    RTL_DECLARE_CLASS(TCivilStatus)
};

// Published in addition: FunctionNiveau.
class TFunction : public TCategoryItem {
    RTL_DECLARE_CLASS(TFunction)
public:
    int32_t GetFunctionNiveau() const { return FFunctionNiveau; }
    void SetFunctionNiveau(int32_t Value) { FFunctionNiveau = Value; }

private:
    int32_t FFunctionNiveau = 0;
};

class TProfession : public TCategoryItem {
    RTL_DECLARE_CLASS(TProfession)
};

class TTitle : public TCategoryItem {
    RTL_DECLARE_CLASS(TTitle)
};
