// Stores edited income taxes in TBL_INCOME_TAXES.
#pragma once

#include "un_RelationalDataWriter.h"

class TIncomeTaxDataWriter : public TRelationalDataWriter {
public:
    static const TIncomeTaxDataWriter& Instance();

    // Item's dataset holds income taxes as the relational dataset writer wrote
    // them (ID, Template, Name, Description, Attributes); nothing happens when
    // it is not open. Each row updates the tax of its ID; a row whose ID
    // matches no tax gets a new ID from GN_INCOME_TAXES (written back into the
    // row), is inserted and linked to its template in TBL_INCOME_TAXES_TEMPLATE.
    // All rows are written in one transaction: when a row fails, the error
    // passes on and nothing of the call stays written. Within a transaction of
    // the caller the rows are written in it and the caller decides.
    void Write(TkelDataSetItem* Item) const override;
    // Deletes the tax of each row's ID, in one transaction as Write. The link
    // rows of TBL_INCOME_TAXES_TEMPLATE stay (the readers join them to taxes).
    void Delete(TkelDataSetItem* Item) const override;
};
