// The page's script and style (report.js, report.css beside this header),
// embedded by the build without their comments; each ends with a NUL.
#pragma once

extern const char kPageScript[];
extern const char kPageStyle[];
