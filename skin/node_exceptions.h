#pragma once
// The exceptions that name a node a skin lacks or a type nobody registered.
// They are the one place where Teldora throws by design: a screen cannot be
// built from a skin that lacks it, and nothing in the skin model or the
// element tree catches them. Each carries its names as wide strings; what()
// gives an ASCII rendering (other characters as '?') for diagnostics.

#include <exception>
#include <string>

namespace teldora {

class NodeException : public std::exception {
 public:
  const char* what() const noexcept override { return m_what.c_str(); }

 protected:
  explicit NodeException(const std::u16string& message);

 private:
  std::string m_what;
};

// A top-level node that the skin's index does not contain.
class NodeNotFoundInSkin : public NodeException {
 public:
  explicit NodeNotFoundInSkin(std::u16string name);
  const std::u16string& name() const { return m_name; }

 private:
  std::u16string m_name;
};

// A required descendant (by id) that an element does not have.
class NodeNotFound : public NodeException {
 public:
  NodeNotFound(std::u16string searched_in, std::u16string wanted);
  const std::u16string& searched_in() const { return m_searched_in; }  // id of the element
  const std::u16string& wanted() const { return m_wanted; }            // id looked for

 private:
  std::u16string m_searched_in;
  std::u16string m_wanted;
};

// A "type" string (possibly empty) that names no registered element class.
class NodeNotRegistered : public NodeException {
 public:
  explicit NodeNotRegistered(std::u16string type);
  const std::u16string& type() const { return m_type; }

 private:
  std::u16string m_type;
};

// An element class registered a second time under one type string.
class NodeAlreadyRegistered : public NodeException {
 public:
  explicit NodeAlreadyRegistered(std::u16string type);
  const std::u16string& type() const { return m_type; }

 private:
  std::u16string m_type;
};

}  // namespace teldora
