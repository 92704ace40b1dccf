#pragma once
// The contact record as the program knows it: the store's identifier, three
// name parts, a photo and a list of typed fields.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace teldora {

class Bitmap16;

// Field kinds, in the order the store reads them. The name of a kind is the
// language key of its caption and the label of a recent call. The numbers
// are fixed (favourites, tests and other tools count on them).
enum class FieldKind : int {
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

enum class FieldGroup : int {
  Phone = 0,
  Email = 1,
  Web = 2,
  Other = 4,
};

constexpr int to_int(FieldKind kind) { return static_cast<int>(kind); }
constexpr int to_int(FieldGroup group) { return static_cast<int>(group); }
// The kind of a number 0..23; Unknown for any other number.
constexpr FieldKind field_kind_from_int(int value) {
  return value >= 0 && value < kFieldKindCount ? static_cast<FieldKind>(value) : FieldKind::Unknown;
}

// Mobile … AssistantTel phone; Email1 … Email3 e-mail; WebPage web; every
// other kind (a value outside the table too) other.
FieldGroup field_group(FieldKind kind);
// "Mobile" … "Unknown"; "Unknown" for a value outside the table.
std::u16string_view field_kind_name(FieldKind kind);
// The kind of a name (exact letter case), or none.
std::optional<FieldKind> field_kind_from_name(std::u16string_view name);

// A field's group follows from its kind, so only the kind is kept.
struct ContactField {
  FieldKind kind = FieldKind::Unknown;
  std::u16string value;

  ContactField() = default;
  ContactField(FieldKind field_kind, std::u16string field_value)
      : kind(field_kind), value(std::move(field_value)) {}
  FieldGroup group() const { return field_group(kind); }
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
  const ContactField* field(FieldKind kind) const;
  ContactField* field(FieldKind kind);
  // The value of that kind's field, or empty.
  std::u16string value(FieldKind kind) const;
  // Sets (or, with an empty value, removes) the field of that kind; a new
  // field goes to the end.
  void set_value(FieldKind kind, std::u16string value);

  // Same names and fields (the photo is not compared).
  bool same_content(const Contact& other) const;
};

}  // namespace teldora
