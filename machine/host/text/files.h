// Text files as the host opens them for the program.
#pragma once

// Says, once at the end, how many texts were passed over because the system ran
// short of descriptors or memory when they were opened, and what it ran short of.
void text_files_notice();
