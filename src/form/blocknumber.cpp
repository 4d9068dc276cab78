/*
 * Reads a block field as a number, alerting and returning 0 when it is empty or outside
 * 1..HeaderFile::records.
 */
#include "blocknumber.h"

#include "manager.h"
#include "core/operator.h"
#include "core/headerfile.h"

int checkedBlockNumber(Manager &m, EditorField field)
{
    const QString typed = m.field(field);
    if (typed.isEmpty()) {
        m.op().alert(text::insertBlockNumber);
        return 0;
    }
    const int n = leadingNumber(typed);
    if (n < 1 || n > HeaderFile::records) {
        m.op().alert(text::incorrectBlockNumber);
        return 0;
    }
    return n;
}
