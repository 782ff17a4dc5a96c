/*
 * Turns the harness's JSON text into a HarnessReport. ParseHarnessReport checks the outer object
 * first and returns a default report when that fails; then it reads each window through
 * ReadWidget, which calls itself for children and ReadItem for canvas items. The member helpers
 * turn a missing or wrongly typed member into an empty or zero value, so one bad field does not
 * void the rest.
 */
#include "check/harness_report.h"

#include <rapidjson/document.h>

namespace tavuno {
namespace {

using Value = rapidjson::Value;

// The harness writes widgets as deep as the program nests them; a report
// deeper than this is not one the harness wrote.
constexpr int kDeepestWidget = 64;

std::string StringMember(const Value& object, const char* name) {
  const auto found = object.FindMember(name);
  if (found == object.MemberEnd() || !found->value.IsString()) return {};
  return {found->value.GetString(), found->value.GetStringLength()};
}

double NumberMember(const Value& object, const char* name) {
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() && found->value.IsNumber() ? found->value.GetDouble() : 0;
}

// The pointer leads into the parsed document and is valid only while that lives.
const Value* ArrayMember(const Value& object, const char* name) {
  const auto found = object.FindMember(name);
  return found != object.MemberEnd() && found->value.IsArray() ? &found->value : nullptr;
}

CanvasItem ReadItem(const Value& value) {
  CanvasItem item;
  if (!value.IsObject()) return item;
  item.kind = StringMember(value, "kind");
  if (const Value* coords = ArrayMember(value, "coords")) {
    for (const Value& coordinate : coords->GetArray()) {
      // Anything else is dropped and later numbers move up: [1, "x", 3] gives 1, 3.
      if (coordinate.IsNumber()) item.coords.push_back(coordinate.GetDouble());
    }
  }
  item.fill = StringMember(value, "fill");
  item.outline = StringMember(value, "outline");
  item.width = NumberMember(value, "width");
  item.text = StringMember(value, "text");
  return item;
}

WindowWidget ReadWidget(const Value& value, int depth) {
  WindowWidget widget;
  // Windows start at depth 0, so a widget at depth 64 is still read; one at 65 comes back empty
  // without going deeper, and its parent still appends it.
  if (!value.IsObject() || depth > kDeepestWidget) return widget;
  widget.widget_class = StringMember(value, "class");
  widget.text = StringMember(value, "text");
  if (const Value* items = ArrayMember(value, "items")) {
    for (const Value& item : items->GetArray()) widget.items.push_back(ReadItem(item));
  }
  if (const Value* children = ArrayMember(value, "children")) {
    for (const Value& child : children->GetArray())
      widget.children.push_back(ReadWidget(child, depth + 1));
  }
  return widget;
}

}  // namespace

HarnessReport ParseHarnessReport(std::string_view json) {
  HarnessReport report;
  rapidjson::Document document;
  // Iterative: a report nested without end must not exhaust the stack.
  document.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());
  if (document.HasParseError() || !document.IsObject()) return report;
  // The harness always says whether the answers ran out.
  const auto ran_out = document.FindMember("answers_ran_out");
  if (ran_out == document.MemberEnd() || !ran_out->value.IsBool()) return report;
  report.written = true;
  report.answers_ran_out = ran_out->value.GetBool();
  const auto read_input = document.FindMember("read_input");
  // Only an explicit false clears this; a missing member or one of another type counts as true.
  report.read_input = read_input == document.MemberEnd() || !read_input->value.IsBool() ||
                      read_input->value.GetBool();
  const auto error = document.FindMember("error");
  if (error != document.MemberEnd() && error->value.IsObject()) {
    report.error =
        PythonError{StringMember(error->value, "type"), StringMember(error->value, "message"),
                    static_cast<int>(NumberMember(error->value, "line"))};
  }
  if (const Value* windows = ArrayMember(document, "windows")) {
    for (const Value& window : windows->GetArray()) report.drawing.push_back(ReadWidget(window, 0));
  }
  return report;
}

}  // namespace tavuno
