// The screen templates and stored scenes under assets/scenes: loads and checks
// every file once, before the first frame, and builds fresh node trees from
// them by name. The format is docs/TEMPLATES.md.
//
// Checking is complete: each file is built once into a scratch tree, so every
// component, field, path, binding and child index is checked exactly as a
// later copy uses it. A checked template is kept in a compact pre-resolved
// form: building a copy reads no JSON and looks up no names.
#pragma once
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace pz {

class Node;
class World;
namespace tpl {
struct TemplatePlan;
}

/// A fault of a template: each problem names the file, the place in it (a
/// JSON pointer) and what was expected. The message holds every problem found,
/// one a line.
class TemplateError : public std::runtime_error {
 public:
  explicit TemplateError(std::vector<std::string> problems);
  const std::vector<std::string>& problems() const { return problems_; }

 private:
  std::vector<std::string> problems_;
};

class TemplateLibrary {
 public:
  TemplateLibrary();
  ~TemplateLibrary();
  TemplateLibrary(const TemplateLibrary&) = delete;
  TemplateLibrary& operator=(const TemplateLibrary&) = delete;

  /// Reads and checks every *.json under `dir` (sub-folders too). Throws one
  /// TemplateError that lists the problems of every faulty file.
  void loadDir(const std::string& dir);

  bool has(std::string_view name) const;
  bool isStored(std::string_view name) const;
  /// Names of the checked templates, sorted.
  std::vector<std::string> names() const;

  /// A fresh copy of a one-root template, in no world yet. Throws
  /// TemplateError for an unknown name or a scene of several roots.
  std::unique_ptr<Node> instantiate(std::string_view name) const;
  /// Fresh copies of every root of a template or stored scene, in order.
  std::vector<std::unique_ptr<Node>> instantiateStored(std::string_view name) const;

  /// Sets the world's `instantiate` and `loadStoredScene` hooks to this
  /// library, which must outlive the world.
  void installInto(World& w) const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace pz
