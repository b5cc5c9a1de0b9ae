//#features MENU TREE_NO_DYNAMIC_UPDATE TREE_SINGLE_FOLDER
tree
static
single folder
