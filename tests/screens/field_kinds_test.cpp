// The field chooser's kinds against the store: what it offers for a
// contact, and that every kind it offers comes back from the card as that
// kind, whether the field is the card's first or is added to a card that
// has others (a kind that read back as another, or not at all, would vanish
// from the card and be offered again).

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "model/contact_store.h"
#include "model/document.h"
#include "platform/utf.h"
#include "screens/select_field_form.h"
#include "tests/screens/screens_fixture.h"

namespace teldora {
namespace {

using test::ScreensTest;
using enum FieldKind;

std::vector<std::string> names(const std::vector<FieldKind>& kinds) {
  std::vector<std::string> out;
  for (FieldKind k : kinds) out.push_back(to_utf8(field_kind_name(k)));
  return out;
}

TEST(FieldChooserKinds, OnlyTheMissingKindsAndInNumberModeOnlyPhones) {
  Contact has_some;
  has_some.set_value(Mobile, u"0170 1");
  has_some.set_value(Email1, u"a@b.example");
  has_some.set_value(BusinessFax, u"030 2");
  Contact all_phones;
  for (int k = to_int(Mobile); k <= to_int(AssistantTel); ++k) all_phones.set_value(FieldKind(k), u"1");
  struct Case {
    const char* name;
    const Contact* contact;
    bool numbers;
    std::vector<FieldKind> offered;
  };
  const std::vector<Case> cases = {
      // A second work or home number, or a second e-mail address, only
      // once the first is there.
      {"no contact, numbers", nullptr, true,
       {Mobile, BusinessTel, HomeTel, CarTel, RadioTel, CompanyMainTel, AssistantTel}},
      {"some kinds, numbers", &has_some, true,
       {BusinessTel, HomeTel, CarTel, RadioTel, CompanyMainTel, AssistantTel}},
      {"some kinds, every group", &has_some, false,
       {BusinessTel, HomeTel, CarTel, RadioTel, CompanyMainTel, AssistantTel, Email2, WebPage, MiddleName,
        Suffix, NickName, Department, JobTitle, AssistantName, HomeFax}},
      {"every phone, numbers", &all_phones, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(names(SelectFieldForm::offered_kinds(c.contact, c.numbers)), names(c.offered));
  }
}

class OfferedKindsReadBack : public ScreensTest {};

TEST_F(OfferedKindsReadBack, EveryOfferedKindIsReadAsItself) {
  start({{"Kim", "Ray", ""}});
  // Alone on a new card.
  for (FieldKind kind : SelectFieldForm::offered_kinds(nullptr, false)) {
    SCOPED_TRACE("alone: " + to_utf8(field_kind_name(kind)));
    const std::u16string value = u"v " + std::u16string(field_kind_name(kind));
    Contact fresh;
    fresh.first_name = u"New";
    fresh.set_value(kind, value);
    ASSERT_TRUE(document->store().create_contact(fresh));
    pump();
    const ContactEntry* made = document->find_entry(fresh.id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->contact.value(kind), value);
    EXPECT_EQ(made->contact.fields.size(), 1u);
  }
  // Added one after the other to one card, each the first kind offered
  // then, until nothing is left to offer.
  const uint32_t kim = document->sorted().front()->contact.id;
  for (int added = 0; added < kFieldKindCount; ++added) {
    const Contact base = document->find_entry(kim)->contact;
    const std::vector<FieldKind> offered = SelectFieldForm::offered_kinds(&base, false);
    if (offered.empty()) break;
    const FieldKind kind = offered.front();
    SCOPED_TRACE("added: " + to_utf8(field_kind_name(kind)));
    const std::u16string value = u"v " + std::u16string(field_kind_name(kind));
    Contact edited = base;
    edited.set_value(kind, value);
    ASSERT_TRUE(document->store().update_contact(base, edited).ok);
    pump();
    const Contact& now = document->find_entry(kim)->contact;
    EXPECT_EQ(now.value(kind), value);
    EXPECT_EQ(now.fields.size(), base.fields.size() + 1);
    const std::vector<FieldKind> still = SelectFieldForm::offered_kinds(&now, false);
    ASSERT_EQ(std::find(still.begin(), still.end(), kind), still.end()) << "offered again";
  }
  EXPECT_EQ(document->find_entry(kim)->contact.fields.size(), 21u) << "Mobile to HomeFax";
}

}  // namespace
}  // namespace teldora
