/*
 * Maps field kinds to their groups and names, and finds, sets and compares the fields of a
 * contact. Lookups by kind are linear searches that stop at the first match, and reading and
 * setting a value both work on that same first field.
 */
#include "model/contact.h"

#include <algorithm>

namespace teldora {

namespace {
// Indexed by the kind's number, so the order must match FieldKind exactly.
constexpr std::u16string_view kKindNames[kFieldKindCount] = {
    u"Mobile",      u"BusinessTel", u"Business2Tel",   u"HomeTel",       u"Home2Tel",
    u"CarTel",      u"RadioTel",    u"CompanyMainTel", u"AssistantTel",  u"Email1",
    u"Email2",      u"Email3",      u"WebPage",        u"MiddleName",    u"Suffix",
    u"NickName",    u"Department",  u"JobTitle",       u"AssistantName", u"BusinessFax",
    u"HomeFax",     u"PagerNumber", u"FileAs",         u"Unknown",
};
}  // namespace

FieldGroup field_group(FieldKind kind) {
  const int value = to_int(kind);
  // The range tests below rely on the numeric order of the kinds: Email2 (10) is past AssistantTel
  // (8) but not past Email3 (11), so it is an e-mail.
  if (value < 0) return FieldGroup::Other;
  if (kind <= FieldKind::AssistantTel) return FieldGroup::Phone;
  if (kind <= FieldKind::Email3) return FieldGroup::Email;
  if (kind == FieldKind::WebPage) return FieldGroup::Web;
  return FieldGroup::Other;
}

std::u16string_view field_kind_name(FieldKind kind) {
  // The round trip through the number keeps the index inside the table: 99 becomes Unknown, 23.
  return kKindNames[to_int(field_kind_from_int(to_int(kind)))];
}

std::optional<FieldKind> field_kind_from_name(std::u16string_view name) {
  for (int kind = 0; kind < kFieldKindCount; ++kind) {
    if (kKindNames[kind] == name) return FieldKind(kind);
  }
  return std::nullopt;
}

const ContactField* Contact::field(FieldKind kind) const {
  auto it = std::find_if(fields.begin(), fields.end(),
                         [kind](const ContactField& f) { return f.kind == kind; });
  // Points into the vector, so adding or removing fields can invalidate it.
  return it != fields.end() ? &*it : nullptr;
}

ContactField* Contact::field(FieldKind kind) {
  return const_cast<ContactField*>(static_cast<const Contact*>(this)->field(kind));
}

std::u16string Contact::value(FieldKind kind) const {
  const ContactField* f = field(kind);
  return f ? f->value : std::u16string();
}

void Contact::set_value(FieldKind kind, std::u16string text) {
  auto it = std::find_if(fields.begin(), fields.end(),
                         [kind](const ContactField& f) { return f.kind == kind; });
  if (text.empty()) {
    if (it != fields.end()) fields.erase(it);
    return;
  }
  if (it != fields.end()) {
    it->value = std::move(text);
  } else {
    fields.emplace_back(kind, std::move(text));
  }
}

bool Contact::same_content(const Contact& other) const {
  // Fields are compared in order: the same fields in another order count as different.
  return first_name == other.first_name && last_name == other.last_name &&
         company == other.company && fields == other.fields;
}

}  // namespace teldora
