// Characters whose width a terminal chooses: East Asian width "ambiguous" in
// Unicode. A terminal set for CJK text draws them two columns wide, others one.
#pragma once

bool east_asian_ambiguous(char32_t c);
