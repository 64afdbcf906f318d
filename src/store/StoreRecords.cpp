/*
 * Converts a stored row's seven UTF-8 fields to Text on demand, keeping list order.
 */
#include "store/StoreRecords.h"

namespace tarvolin {

StoredFields StoredRow::Fields() const {
    StoredFields fields;
    for (int i = 0; i < kStoredFieldCount; ++i)
        fields[i] = Utf8Text(fieldsUtf8[i]);
    return fields;
}

}  // namespace tarvolin
