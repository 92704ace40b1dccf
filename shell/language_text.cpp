/*
 * Serves texts through one process-wide table pointer; its release store and acquire loads let a
 * thread that sees the pointer also see the table as filled before.
 */
#include "shell/language_text.h"

#include <atomic>

#include "foundation/key_value_file.h"

namespace teldora {

namespace {
std::atomic<const KeyValueFile*> g_table{nullptr};
}  // namespace

std::u16string text(std::u16string_view key) {
  const KeyValueFile* table = g_table.load(std::memory_order_acquire);
  return table != nullptr ? table->value(key) : std::u16string(key);
}

void set_language_table(const KeyValueFile* table) {
  g_table.store(table, std::memory_order_release);
}

const KeyValueFile* language_table() { return g_table.load(std::memory_order_acquire); }

void release_language_table(const KeyValueFile* table) {
  const KeyValueFile* expected = table;
  // Clears the pointer only while it still names this table, so a table set later is kept.
  g_table.compare_exchange_strong(expected, nullptr);
}

}  // namespace teldora
