/*
 * Lets the user pick a picture and puts the file's bytes into a contact's card, or takes the photo
 * out again. set_photo runs choose_picture, looks the contact up, reads the file and passes the
 * bytes to the store; a stage that fails ends the run before the store is touched. choose_picture
 * answers with an empty path whenever there is nothing to store, so set_photo has one test for it.
 * Storing and removing both report through outcome_of.
 */
#include "actions/photo_chooser.h"

#include <cstdio>

#include "foundation/log.h"
#include "model/contact_store.h"
#include "model/document.h"
#include "platform/file_chooser.h"
#include "platform/utf.h"
#include "platform/whole_file.h"
#include "shell/application.h"
#include "shell/language_text.h"
#include "shell/script_driver.h"

namespace teldora::actions {

namespace {

OpenFileRequest picture_request() {
  OpenFileRequest request;
  request.title = text(u"SelectPhoto");
  FileFilter pictures;
  pictures.name = text(u"PhotoFilterPictures");
  // The photos the card can show.
  pictures.mime_types = {"image/jpeg", "image/png"};
  pictures.patterns = {"*.jpg", "*.jpeg", "*.png", "*.JPG", "*.JPEG", "*.PNG"};
  FileFilter all;
  all.name = text(u"PhotoFilterAll");
  all.patterns = {"*"};
  request.filters = {pictures, all};
  return request;
}

// The script's answer stands for the dialog; a script that gave none
// cancels it, so that a scripted run never waits for a person.
FileChoice scripted_choice(ScriptDriver& script) {
  FileChoice choice;
  choice.dialog = "script";
  const std::optional<std::u16string> answer = script.take_answer();
  if (!answer) std::fprintf(stderr, "script: a file dialog opened without an answer: cancelled\n");
  // An empty answer cancels just as a missing one does, but only the missing one is reported on
  // stderr.
  choice.result = answer && !answer->empty() ? FileChoice::Result::chosen : FileChoice::Result::cancelled;
  if (answer) choice.path = *answer;
  return choice;
}

FileChoice show_dialog(const OpenFileRequest& request) {
  Application* app = Application::instance();
  // Without an Application there is no window to switch and no script to ask.
  if (!app) return file_chooser().open_file(request);
  // The dialog is a window of its own: the program leaves full screen for
  // it, and comes back in the orientation the screen has afterwards.
  app->set_windowed(true);
  ScriptDriver* script = app->main_window().script();
  FileChoice choice = script ? scripted_choice(*script) : file_chooser().open_file(request);
  // Reached whatever the choice was, so a cancelled dialog brings full screen back too.
  app->set_fullscreen(app->main_window().device_screen().orientation);
  return choice;
}

PhotoOutcome outcome_of(const FolderOutcome& written) {
  if (written) return PhotoOutcome::stored;
  log() << u"actions: the photo was not stored: " << from_utf8(written.error) << u"\n";
  // The store can still find the contact gone after find_entry saw it, so a failed write is split
  // in two.
  return written.gone ? PhotoOutcome::gone : PhotoOutcome::failed;
}

}  // namespace

std::u16string choose_picture() {
  log() << u"choose_picture() - 1\n";
  const FileChoice choice = show_dialog(picture_request());
  log() << u"choose_picture() - " << from_utf8(choice.dialog.empty() ? "no dialog" : choice.dialog) << u"\n";
  // After the message box the next test returns the empty path, since unavailable is not chosen.
  if (choice.result == FileChoice::Result::unavailable) {
    log() << u"choose_picture() - no file dialog could be shown\n";
    if (Application* app = Application::instance())
      app->main_window().window().message_box(u"Teldora", text(u"NoFileChooser"));
  }
  if (choice.result != FileChoice::Result::chosen || choice.path.empty()) {
    log() << u"GetOpenFileNameEx() return false \n";
    return {};
  }
  log() << u"GetOpenFileNameEx() = " << choice.path << u"\n";
  return choice.path;
}

PhotoOutcome set_photo(Document& document, uint32_t contact_id) {
  // The dialog first: the contact may change or go while it shows.
  const std::u16string path = choose_picture();
  if (path.empty()) return PhotoOutcome::cancelled;
  // Only the identifier is kept across the dialog, and the lookup comes before the read so that no
  // file is loaded for a deleted contact.
  if (!document.find_entry(contact_id)) return PhotoOutcome::gone;
  const WholeFile file = read_whole_file(path, kMostPhotoBytes);
  // There is no default: a status added later would fall through to the code for ok unless it gets
  // a case here.
  switch (file.status) {
    case WholeFile::Status::ok:
      break;
    case WholeFile::Status::too_large:
      // The figure repeats kMostPhotoBytes (16 * 1024 * 1024 = 16,777,216), so the two must change
      // together.
      log() << u"actions: the photo is larger than 16 MiB: " << path << u"\n";
      return PhotoOutcome::too_large;
    case WholeFile::Status::missing:
    case WholeFile::Status::not_file:
    case WholeFile::Status::failed:
      log() << u"actions: the photo could not be read: " << path << u" " << from_utf8(file.error) << u"\n";
      return PhotoOutcome::failed;
  }
  // Status ok does not rule out a file of no bytes; without this test the store would be given an
  // empty photo.
  if (file.bytes.empty()) {
    log() << u"actions: the photo file is empty: " << path << u"\n";
    return PhotoOutcome::failed;
  }
  return outcome_of(document.store().set_photo(contact_id, file.bytes));
}

PhotoOutcome remove_photo(Document& document, uint32_t contact_id) {
  if (!document.find_entry(contact_id)) return PhotoOutcome::gone;
  return outcome_of(document.store().remove_photo(contact_id));
}

}  // namespace teldora::actions
