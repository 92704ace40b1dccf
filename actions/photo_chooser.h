#pragma once
// A contact's photo: the desktop's file chooser picks a picture, whose file
// goes byte for byte into the contact's card; or the photo is removed. The
// card shows the new photo when the store reports the change back.

#include <cstdint>
#include <string>

namespace teldora {
class Document;
}

namespace teldora::actions {

// How choosing and storing a photo ended, for the caller to tell the user.
enum class PhotoOutcome {
  stored,     // the card now holds the picture (or no photo, for remove)
  cancelled,  // the user chose nothing (or no dialog could show, which the
              // user has been told); nothing changed
  gone,       // the contact was deleted meanwhile; nothing changed
  too_large,  // the file is over kMostPhotoBytes; nothing changed
  failed,     // the file could not be read or the card not written
};

// Larger pictures are refused: a card that size breaks sync servers, and
// the store reads no card above its own limit.
inline constexpr uint64_t kMostPhotoBytes = 16u * 1024 * 1024;

// Shows the desktop's open-file dialog for a picture (under the script
// driver, the script's answer instead) and returns the chosen file's full
// path, or empty when the user cancels. The window leaves full screen while
// the dialog shows and comes back in the screen's orientation of that
// moment. When no dialog can show, a message box says so.
std::u16string choose_picture();

// Runs the chooser, then stores the chosen file as the photo of the
// contact with this identifier, if it still exists then. The file is read
// whole first: a read that fails stores nothing.
PhotoOutcome set_photo(Document& document, uint32_t contact_id);
// Removes the photo; a card without one is left as it is on disk.
PhotoOutcome remove_photo(Document& document, uint32_t contact_id);

}  // namespace teldora::actions
