/*
 * Keeps the single ModMain in a function-local static. get() creates it on first use, and reset()
 * destroys it and puts a fresh one in its place, so a reference taken earlier from get() must not
 * be used after reset().
 */
#include "ModMain.h"

namespace {
std::unique_ptr<ModMain>& current()
{
    static std::unique_ptr<ModMain> m;
    return m;
}
}

void ModMain::FillPrintJob(PrintRows rows)
{
    if (rows.isEmpty()) {
        PrintCount = 0;
        return;
    }
    PrintJob = std::move(rows);
    PrintCount = static_cast<int>(PrintJob.size());
}

ModMain& ModMain::get()
{
    if (!current())
        current() = std::make_unique<ModMain>();
    return *current();
}

void ModMain::reset()
{
    current() = std::make_unique<ModMain>();
}
