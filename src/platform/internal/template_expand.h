// Internal to the template loader: the parsed files and the expansion of one
// file's nodes (with `use` and `repeat`) into a Draft.
#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/internal/template_json.h"

namespace pz::tpl {

struct Source {
  std::string path;  // as messages show it
  std::string name;  // the template's name
  Json doc;
  bool parsed = false;
  bool faulty = false;  // checked for more problems, but never instanced
};

class Expander {
 public:
  Expander(const std::vector<Source>& files, const std::map<std::string, int, std::less<>>& byName,
           Problems& problems, int file, Draft& out);
  /// Fills the draft's nodes, raw components and subtree ends; throws Abandon.
  void run();

 private:
  /// One object a node is made of: the node itself or what it uses.
  struct Layer {
    const Json* obj = nullptr;
    Where where;
  };
  struct Repeat {
    int count = 0, start = 0;
    Vec2 step{0, 0};
    std::vector<std::string> names;
  };
  void node(const Json& j, const Where& where, int parent);
  void emit(const std::vector<Layer>& chain, int parent, const Repeat* rep, int copy);
  std::vector<RawComponent> components(const std::vector<Layer>& chain, int idx);
  Repeat repeat(const Json& j, const Where& w);
  const Layer* topmost(const std::vector<Layer>& chain, const char* key) const;

  const std::vector<Source>& files_;
  const std::map<std::string, int, std::less<>>& byName_;
  Problems& problems_;
  int file_;
  Draft& d_;
  std::vector<Layer> open_;  // layers whose children are being made: using one again is a cycle
  std::set<std::string> used_;
};

}  // namespace pz::tpl
