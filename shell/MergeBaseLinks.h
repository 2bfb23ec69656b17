#pragma once

// Connects the merge-base builder of the working module to the program: the
// templates folder (kept as the main frame's ReportPath), the settings, the
// shared scale, the report variables, and the report runner, which rebuilds
// the merge base before a template that asks for it and hands the record
// just written to the template as "dm1.TbVlm5". When the base cannot be
// built, only a template that reads it fails, with the reason.
namespace MergeBaseLinks {
void install();
void uninstall();
} // namespace MergeBaseLinks
