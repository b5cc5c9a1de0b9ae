tree
static
single folder
