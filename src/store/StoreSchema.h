#pragma once

#include <span>

namespace tarvolin {

// One step of the store's schema: its SQL brings a store at version - 1 to version. Steps are
// only ever added at the end; a released step is never changed, so that every older store file
// can be brought forward.
struct SchemaStep {
    int version;
    const char* sql;
};

// Every step of the harvest store's schema, from an empty file to the current version.
std::span<const SchemaStep> HarvestSchema();

// The application id in each store file's header, so that another program's database is never
// taken for (or turned into) a harvest store.
inline constexpr int kHarvestStoreApplicationId = 0x5452564c;  // "TRVL"

}  // namespace tarvolin
