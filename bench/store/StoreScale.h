#pragma once

#include <array>
#include <string>

// A store of a year of daily harvests (rows in runs) and what a user does with it, each against
// bare SQLite doing the same work in the same run: listing the runs with their counts, listing one
// run back into the window, and tarvolin-cli's export --all and export --all --unique as whole
// processes (time and peak memory) against the sqlite3 shell writing the same csv.
void ReportScale(int rows, int runs);

// Company number n as the benches store it: its page address, then its seven fields (UTF-8).
std::array<std::string, 8> SampleCompany(long long n);
