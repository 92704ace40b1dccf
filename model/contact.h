#pragma once
// The contact record as the program knows it: the store's identifier, three
// name parts, a photo and a list of typed fields.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace teldora {

class Bitmap16;

// Field kinds, in the order the store reads them. The name of a kind is the
// language key of its caption and the label of a recent call.
enum FieldKind : int {
  Mobile = 0,
  BusinessTel = 1,
  Business2Tel = 2,
  HomeTel = 3,
  Home2Tel = 4,
  CarTel = 5,
  RadioTel = 6,
  CompanyMainTel = 7,
  AssistantTel = 8,
  Email1 = 9,
  Email2 = 10,
  Email3 = 11,
  WebPage = 12,
  MiddleName = 13,
  Suffix = 14,
  NickName = 15,
  Department = 16,
  JobTitle = 17,
  AssistantName = 18,
  BusinessFax = 19,
  HomeFax = 20,
  PagerNumber = 21,
  FileAs = 22,
  Unknown = 23,
};
inline constexpr int kFieldKindCount = 24;

enum FieldGroup : int {
  GroupPhone = 0,
  GroupEmail = 1,
  GroupWeb = 2,
  GroupOther = 4,
};

// kind < 0 → other; 0..8 phone; 9..11 e-mail; 12 web; anything else other.
int field_group(int kind);
// "Mobile" … "Unknown"; "Unknown" for a kind outside 0..23.
std::u16string_view field_kind_name(int kind);
// The kind of a name, or -1.
int field_kind_from_name(std::u16string_view name);

struct ContactField {
  int group = GroupOther;
  int kind = Unknown;
  std::u16string value;

  ContactField() = default;
  ContactField(int field_kind, std::u16string field_value)
      : group(field_group(field_kind)), kind(field_kind), value(std::move(field_value)) {}
  void set_kind(int field_kind) {
    kind = field_kind;
    group = field_group(field_kind);
  }
  bool operator==(const ContactField&) const = default;
};

struct Contact {
  uint32_t id = 0;  // 0 for a contact not yet created
  std::u16string first_name;
  std::u16string last_name;
  std::u16string company;
  std::shared_ptr<const Bitmap16> photo;  // null until a screen asks for it
  std::vector<ContactField> fields;          // in the order read or added

  // The field of that kind, or null.
  const ContactField* field(int kind) const;
  ContactField* field(int kind);
  // The value of that kind's field, or empty.
  std::u16string value(int kind) const;
  // Sets (or, with an empty value, removes) the field of that kind; a new
  // field goes to the end.
  void set_value(int kind, std::u16string value);

  // Same names and fields (the photo is not compared).
  bool same_content(const Contact& other) const;
};

}  // namespace teldora
