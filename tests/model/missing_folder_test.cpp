// A contacts folder that does not exist yet: looking at it makes nothing,
// and the book it gets is the one it keeps once its first card makes it.

#include <gtest/gtest.h>

#include <filesystem>

#include "model/contact_store.h"
#include "model/contact_store_listener.h"
#include "platform/contact_folder.h"
#include "platform/utf.h"
#include "model_fixture.h"
#include "tests/support/temp_env.h"

namespace teldora {
namespace {

namespace stdfs = std::filesystem;

TEST(MissingFolder, IsMadeByTheFirstCardAndKeepsItsBook) {
  testing::TempEnv env;
  // The data folder reached through a link, as a home on another disk is.
  stdfs::create_directories(env.path("disk/data"));
  stdfs::create_directory_symlink(env.path("disk/data"), env.path("home/data"));
  const std::u16string path = from_utf8(env.path("home/data/./contacts/").string());
  const std::u16string books = from_utf8(env.path("books").string());
  test::QuietStoreListener quiet;

  ContactStore store(make_posix_contact_folder(path, books), quiet);
  const std::u16string book_before = store.folder().book_path();
  std::vector<Contact> all;
  store.load_all(all);
  EXPECT_TRUE(all.empty());
  EXPECT_FALSE(stdfs::exists(env.path("disk/data/contacts")));
  EXPECT_FALSE(stdfs::exists(env.path("books")));

  Contact ann;
  ann.first_name = u"Ann";
  ASSERT_TRUE(store.create_contact(ann));
  EXPECT_TRUE(stdfs::is_directory(env.path("disk/data/contacts")));
  const std::u16string book_after = make_posix_contact_folder(path, books)->book_path();
  EXPECT_EQ(book_after, book_before);
  EXPECT_EQ(book_after, books + u"/" + book_key(from_utf8(env.path("disk/data/contacts").string())));
  EXPECT_TRUE(stdfs::exists(to_utf8(book_after) + "/contact-ids"));
}

}  // namespace
}  // namespace teldora
