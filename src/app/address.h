// Node addresses of the scenario scripts:
//   NODE  := ROOT ( '@' FIELD )? ( '/' STEP )*
//   ROOT  := Class | Class.FIELD | name | tag:TAG, optionally followed by #k
//   FIELD := field | field[i]        STEP := name | [i]
// Parsing checks the shape; resolving walks the live tree of a World and
// says what it found instead when it finds nothing.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace pz {
class Node;
class World;
}  // namespace pz

namespace pz::app {

struct FieldRef {
  std::string name;
  int index = -1;  // -1: no [i]
};

struct Address {
  enum RootKind { ClassOrName, ClassField, Tag } root = ClassOrName;
  std::string text;            // class, name or tag
  std::string dotted;          // for ClassField: the part before the dot, also a possible name
  FieldRef rootField;          // for ClassField
  int k = 0;                   // #k
  std::optional<FieldRef> at;  // NODE@FIELD
  struct Step {
    std::string name;
    int index = -1;  // >= 0 for [i]
  };
  std::vector<Step> steps;
  std::string source;  // the address as written
};

/// Throws std::invalid_argument with a reason when the text is no address.
Address parseAddress(const std::string& text);

/// Pointer operands skip inactive nodes at a name or tag: root, and tag:
/// roots also skip nodes whose box collider is disabled.
enum class Lookup { Any, Pointer };

struct Resolved {
  Node* node = nullptr;
  std::string error;       // why nothing was found
  bool badScript = false;  // an unknown class or field: the script is wrong in any case
};

Resolved resolve(World& world, const Address& a, Lookup mode = Lookup::Any);

}  // namespace pz::app
