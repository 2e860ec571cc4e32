// The edition is fixed when the program is built (QUILLBOX_EDITION).
#include "store.h"

#ifndef QUILLBOX_EDITION
#define QUILLBOX_EDITION 0
#endif

uchar KD_Ver_Infor = QUILLBOX_EDITION;
