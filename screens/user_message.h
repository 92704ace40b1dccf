#pragma once
// What the screens tell the user when something they asked for did not
// happen: one message box with the program's name as its caption. The text
// is looked up in the language (a key without a line shows as itself).

#include <string>
#include <string_view>

namespace teldora {

struct FolderOutcome;

// The language's text of key, with detail (when not empty) on a line of
// its own below it.
void tell_user(std::u16string_view key, std::u16string_view detail = {});

// A failed write of a contact: "SaveFailed" with the store's reason. True
// when the outcome was a success (nothing is shown then).
bool tell_if_failed(const FolderOutcome& outcome);

}  // namespace teldora
