/*
 * Turns folders of JSON files into checked plans and builds node trees from those plans. `loadDir`
 * first parses all new files and registers their names, then checks them one by one, so a template
 * can use another that sorts after it. A file that raises no problem gets an entry in `plans`, and
 * the lookups and builders work from that map alone. Problems are gathered along the way and
 * thrown together at the end, by which time the plans of good files are already stored and the
 * JSON documents dropped.
 */
#include "platform/templates.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/internal/template_expand.h"
#include "platform/sprites.h"
#include "platform/world.h"

namespace pz {

namespace {

std::string joinLines(const std::vector<std::string>& lines) {
  std::string s;
  for (auto& l : lines) s += (s.empty() ? "" : "\n") + l;
  return s;
}

// Thrown from the parser callback to break off a parse that nests too deeply. It is no Json
// exception, so it needs a catch of its own.
struct TooDeep {
  std::string pointer;
};

// Parses with comments allowed and reports keys written twice in one object,
// which a plain parse would silently merge.
tpl::Json parseChecked(const std::string& text, std::vector<std::string>& duplicates) {
  using Event = tpl::Json::parse_event_t;
  // One open object or array. `key` is the member being read, `index` the position of the array
  // element being read, and `keys` the distinct keys seen so far in this object.
  struct Frame {
    bool object;
    std::string key;
    size_t index = 0;
    std::vector<std::string> keys;
  };
  std::vector<Frame> stack;
  // Gives the path of the innermost open container, so the top frame adds no step. A key repeated
  // inside the second element of "a" yields "/a/1" here, and the caller appends the key.
  auto pointer = [&] {
    std::string p;
    for (size_t i = 0; i + 1 < stack.size(); ++i) {
      if (stack[i].object) {
        p += tpl::pointerStep(stack[i].key);
      } else {
        p += '/';
        p += std::to_string(stack[i].index);
      }
    }
    return p;
  };
  // Counts a finished array element. Objects need no counting, as their next key event replaces
  // `key`.
  auto advance = [&] {
    if (!stack.empty() && !stack.back().object) ++stack.back().index;
  };
  auto cb = [&](int, Event e, tpl::Json& parsed) {
    // Tested before the push, so exactly kMaxNesting containers may be open at once.
    if ((e == Event::object_start || e == Event::array_start) && stack.size() >= tpl::kMaxNesting)
      throw TooDeep{pointer()};
    switch (e) {
      case Event::object_start:
        stack.push_back({true, {}, 0, {}});
        break;
      case Event::array_start:
        stack.push_back({false, {}, 0, {}});
        break;
      case Event::object_end:
      case Event::array_end:
        // Pop first, then advance: the container just closed is an element of its parent, and the
        // parent's index is the one to move on.
        if (!stack.empty()) stack.pop_back();
        advance();
        break;
      case Event::key: {
        Frame& f = stack.back();
        f.key = parsed.get<std::string>();
        // A key written three times is reported twice, once for each repeat.
        if (std::find(f.keys.begin(), f.keys.end(), f.key) != f.keys.end())
          duplicates.push_back(pointer() + tpl::pointerStep(f.key));
        else f.keys.push_back(f.key);
        break;
      }
      case Event::value:
        advance();
        break;
    }
    return true;
  };
  // The two flags make syntax errors throw and let comments through.
  return tpl::Json::parse(text, cb, true, true);
}

}  // namespace

// The base class is initialised before the member, so the text is joined while `problems` still
// holds its lines; the move comes after.
TemplateError::TemplateError(std::vector<std::string> problems)
    : std::runtime_error(joinLines(problems)), problems_(std::move(problems)) {}

// `files` and `paths` grow together and share one index, which `byName` stores. `byName` covers
// files that parsed, `plans` those that also passed the check, so a name can be in the first and
// not in the second.
struct TemplateLibrary::Impl {
  std::vector<tpl::Source> files;
  std::vector<std::string> paths;  // files[i].path, for messages
  std::map<std::string, int, std::less<>> byName;
  std::vector<std::string> names;  // every template name, sorted
  std::map<std::string, tpl::TemplatePlan, std::less<>> plans;

  void parse(const std::filesystem::path& p, tpl::Problems& problems);
  void reread(size_t file);
  void check(int file, tpl::Problems& problems);
  const tpl::TemplatePlan& plan(std::string_view name) const;
};

// The file is appended before anything can fail, which keeps indexes aligned and lets problems
// refer to it. `parsed` is set last, so an early return leaves the file out of checking.
void TemplateLibrary::Impl::parse(const std::filesystem::path& p, tpl::Problems& problems) {
  int index = static_cast<int>(files.size());
  // The file's stem serves as the name unless the document has a "name" of its own.
  files.push_back({p.string(), p.stem().string(), {}, false, false});
  paths.push_back(p.string());
  tpl::Where top{index, "", -1};
  std::string text, why;
  if (!readFile(p.string(), FileKind::Template, text, &why)) {
    problems.add(top, "cannot be read: " + why);
    return;
  }
  tpl::Source& src = files.back();
  std::vector<std::string> duplicates;
  try {
    src.doc = parseChecked(text, duplicates);
  } catch (const TooDeep& deep) {
    problems.add({index, deep.pointer, -1},
                 "nested more than " + std::to_string(tpl::kMaxNesting) + " levels deep");
    return;
  } catch (const tpl::Json::exception& e) {
    std::string what = e.what();
    // Cuts the library's prefix: "[json.exception.parse_error.101] parse error at ..." becomes
    // "parse error at ...".
    if (auto close = what.find("] "); what.starts_with("[json.") && close != std::string::npos)
      what = what.substr(close + 2);
    problems.add(top, what);
    return;
  }
  for (auto& d : duplicates) problems.add({index, d, -1}, "key written twice");
  // A file with repeated keys still registers its name, so templates that use it are not told it
  // is missing; `check` then withholds its plan.
  src.faulty = !duplicates.empty();
  if (auto n = src.doc.find("name"); src.doc.is_object() && n != src.doc.end()) {
    if (!n->is_string() || n->get_ref<const std::string&>().empty()) {
      problems.add(top.at("name"), "expected the template's name, got " + tpl::describe(*n));
      return;
    }
    src.name = n->get<std::string>();
  }
  // The first file to claim a name keeps it, including files from an earlier `loadDir`.
  if (auto other = byName.find(src.name); other != byName.end()) {
    problems.add(top.at("name"),
                 "template " + tpl::quote(src.name) + " is already in " + files[other->second].path);
    return;
  }
  byName[src.name] = index;
  src.parsed = true;
}

// The documents are needed only while templates are expanded (the plans hold
// what building needs), so they are dropped after each load: a megabyte of
// JSON nodes. A later folder may still use a template of an earlier one, so
// those are read again for the while it is checked.
void TemplateLibrary::Impl::reread(size_t file) {
  tpl::Source& src = files[file];
  // A document that is not null is still loaded, and an unparsed file has no name others could
  // use.
  if (!src.parsed || !src.doc.is_null()) return;
  std::string text;
  readFile(src.path, FileKind::Template, text);
  // Filled but not reported, since repeated keys were already listed when the file was first
  // loaded.
  std::vector<std::string> duplicates;
  try {
    src.doc = parseChecked(text, duplicates);
  } catch (const tpl::Json::exception&) {
    src.doc = tpl::Json();  // changed since: what uses it is reported as missing there
  }
}

// Compares the problem count before and after, so problems left by earlier files do not cost this
// one its plan.
void TemplateLibrary::Impl::check(int file, tpl::Problems& problems) {
  tpl::Draft d;
  d.plan.name = files[file].name;
  d.templates = &names;
  size_t before = problems.raised();
  try {
    tpl::Expander(files, byName, problems, file, d).run();
    tpl::readComponents(d, problems);
  } catch (const tpl::Abandon&) {
    return;
  }
  if (problems.raised() != before || files[file].faulty) return;
  // The scratch copy: the builder runs on every node once, exactly as later.
  tpl::build(d.plan);
  // std::move is just a cast, so the name is still intact when it is used as the key; the plan is
  // moved by the assignment after that.
  plans[d.plan.name] = std::move(d.plan);
}

const tpl::TemplatePlan& TemplateLibrary::Impl::plan(std::string_view name) const {
  auto it = plans.find(name);
  if (it == plans.end()) throw TemplateError({"no template " + tpl::quote(name)});
  return it->second;
}

TemplateLibrary::TemplateLibrary() : impl_(std::make_unique<Impl>()) {}
TemplateLibrary::~TemplateLibrary() = default;

void TemplateLibrary::loadDir(const std::string& dir) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) throw TemplateError({dir + ": no such folder of templates"});
  std::vector<fs::path> found;
  for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file() && it->path().extension() == ".json") found.push_back(it->path());
  // Directory order is unspecified. Sorting makes the order of messages, and which file wins a
  // contested name, repeatable.
  std::sort(found.begin(), found.end());

  tpl::Problems problems(impl_->paths);
  // Files before `first` come from earlier calls; they are read again for others to use but not
  // checked again.
  size_t first = impl_->files.size();
  for (size_t f = 0; f < first; ++f) impl_->reread(f);
  for (auto& p : found) impl_->parse(p, problems);
  // Rebuilt before the checks because each draft points at this list.
  impl_->names.clear();
  for (auto& [n, i] : impl_->byName) impl_->names.push_back(n);
  for (size_t f = first; f < impl_->files.size(); ++f)
    if (impl_->files[f].parsed) impl_->check(static_cast<int>(f), problems);
  // Comes before the throw, so the documents are released after a failed load too.
  for (tpl::Source& src : impl_->files) src.doc = tpl::Json();
  if (!problems.lines().empty()) throw TemplateError(problems.lines());
}

bool TemplateLibrary::has(std::string_view name) const { return impl_->plans.count(name) != 0; }

// An unknown name gives false, not an error.
bool TemplateLibrary::isStored(std::string_view name) const {
  auto it = impl_->plans.find(name);
  return it != impl_->plans.end() && it->second.stored;
}

std::vector<std::string> TemplateLibrary::names() const {
  std::vector<std::string> out;
  for (auto& [n, s] : impl_->plans) out.push_back(n);
  return out;
}

std::unique_ptr<Node> TemplateLibrary::instantiate(std::string_view name) const {
  const tpl::TemplatePlan& s = impl_->plan(name);
  if (s.rootCount() != 1)
    throw TemplateError({"template " + tpl::quote(name) + " has several roots: load it as a stored scene"});
  // With exactly one root, taking the front leaves no other node behind in the temporary list.
  return std::move(tpl::build(s).front());
}

std::vector<std::unique_ptr<Node>> TemplateLibrary::instantiateStored(std::string_view name) const {
  return tpl::build(impl_->plan(name));
}

// The second hook keeps a reference to `w` itself, so it is tied to this World object and must not
// be copied into another.
void TemplateLibrary::installInto(World& w) const {
  w.instantiate = [this](std::string_view name) { return instantiate(name); };
  w.loadStoredScene = [this, &w](std::string_view name) {
    // Built first, so a bad name leaves the running scene alone.
    auto roots = instantiateStored(name);
    w.destroyNonResident();
    for (auto& r : roots) w.noteStoredSceneRoot(w.addRoot(std::move(r)));
  };
}

}  // namespace pz
