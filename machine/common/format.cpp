/*
 * Expands a format string in one pass, copying plain bytes and taking one value from the list for
 * each conversion it knows.
 */
#include "machine/common/format.h"

#include <cstdio>

void format_bytes(std::string& out, const char* format, va_list values)
{
    out.clear();
    for (const char* p = format; *p != '\0'; ++p) {
        if (*p != '%') {
            out.push_back(*p);
            continue;
        }
        switch (*++p) {
        case 'c':
            out.push_back(static_cast<char>(va_arg(values, int)));
            break;
        case 'd': {
            // The longest 32-bit int, -2147483648, takes 11 characters and a NUL, so it fits.
            char digits[16];
            int n = std::snprintf(digits, sizeof digits, "%d", va_arg(values, int));
            out.append(digits, static_cast<size_t>(n));
            break;
        }
        case 's': {
            const char* s = va_arg(values, const char*);
            out.append(s != nullptr ? s : "");
            break;
        }
        case '%':
            out.push_back('%');
            break;
        case '\0':
            // A lone "%" at the end stands for itself.
            out.push_back('%');
            // Returning here keeps the loop's ++p from stepping past the terminator.
            return;
        default:
            out.push_back('%');
            out.push_back(*p);
            break;
        }
    }
}
