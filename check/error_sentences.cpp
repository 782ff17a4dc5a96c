/*
 * Picks a hint by comparing the exception's class name exactly, so a name that is not listed, a
 * subclass included, gets an empty string. The message is looked at only for ValueError, which
 * Python raises for many unrelated reasons.
 */
#include "check/error_sentences.h"

#include <string_view>

namespace tavuno {

std::string ErrorSentence(const PythonError& error) {
  const std::string_view type = error.type;
  const std::string_view message = error.message;
  if (type == "NameError" || type == "UnboundLocalError")
    return "用到了一个还没有定义的名字：看看是不是写错了字母，或者还没有先给它赋值。";
  if (type == "TypeError")
    return "把不能一起用的两种数据放在了一起，比如把数字和文字相加；可以用 int() 或 str() "
           "先转换。";
  if (type == "ValueError") {
    // The message starts with the class name, so the wording is searched for anywhere in it.
    // int("abc") gives "invalid literal for int() with base 10: 'abc'" and gets the hint; another
    // ValueError gets none.
    if (message.find("invalid literal for int()") != std::string_view::npos ||
        message.find("could not convert string to float") != std::string_view::npos)
      return "int() 或 float() 只能转换像 \"12\" 这样的数字，输入的内容不是数字。";
    return {};
  }
  if (type == "IndexError")
    return "下标超出了范围：列表或字符串里没有这么多个元素，别忘了下标从 0 开始数。";
  if (type == "KeyError") return "字典里没有这个键：看看键的名字是不是写错了，或者还没有放进去。";
  if (type == "ZeroDivisionError") return "除数是 0 了：任何数都不能除以 0。";
  if (type == "AttributeError")
    return "这个东西没有点后面的这个名字：看看方法或属性的名字是不是写错了。";
  if (type == "IndentationError" || type == "TabError")
    return "缩进不对：同一块代码要对齐，冒号后面的下一行要多缩进 4 个空格。";
  if (type == "SyntaxError")
    return "这一行不符合 Python 的写法：看看括号、引号是不是成对，冒号有没有漏，标点是不是英文的。";
  if (type == "RecursionError")
    return "函数一层一层地调用自己停不下来了：检查递归有没有能结束的条件。";
  return {};
}

}  // namespace tavuno
