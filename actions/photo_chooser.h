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
  cancelled,  // the user chose nothing; nothing changed
  gone,       // the contact was deleted meanwhile; nothing changed
  too_large,  // the file is over the limit; nothing changed
  failed,     // the file could not be read or the card not written
};

// The full path of the chosen picture, or empty when the user cancels or
// no chooser is available.
std::u16string choose_picture();

// Runs the chooser, then stores the chosen file as the photo of the
// contact with this identifier, if it still exists.
PhotoOutcome set_photo(Document& document, uint32_t contact_id);
PhotoOutcome remove_photo(Document& document, uint32_t contact_id);

}  // namespace teldora::actions
