/*
 * Registers the grid's messages by name on the first call to GWCMsg and returns the same table of
 * ids on each later call.
 */
#include "propertygrid/GWCMessages.h"

using platform::window::RegisterMessage;

const GWCMessages& GWCMsg() {
  // The names fill the fields of GWCMessages by position, and the fields share one type, so
  // reordering either side alone still compiles but mixes up the messages.
  static const GWCMessages messages{
      RegisterMessage("WM_PROPERTY_CHANGED"),
      RegisterMessage("WM_PROPERTYBUTTON_CLICKED"),
      RegisterMessage("WM_GWCPROPERTYBUTTONBKG_CLICKED"),
      RegisterMessage("WM_GWCINPLACE_LOOSEFOCUS"),
      RegisterMessage("WM_GWCINPLACE_GAINFOCUS"),
      RegisterMessage("WM_GWCINPLACE_SHOW"),
      RegisterMessage("WM_GWCREQUESTLISTBOX"),
      RegisterMessage("WM_GWCHOTLINK_CLICKED"),
      RegisterMessage("WM_GWCSELECTEDITEMDELETED"),
      RegisterMessage("WM_GWCINPLACE_FORBIDCLICKTHROUGH"),
      RegisterMessage("WM_GWCINPLACE_UPDATEVALUE"),
      RegisterMessage("WM_GWCPROPERTY_UPDOWN"),
      RegisterMessage("WM_GWCPROPERTY_BEGINEDIT"),
      RegisterMessage("WM_GWCFEEL_LIST_SETHEIGHT"),
      RegisterMessage("WM_GWC_WANTFOCUS"),
      RegisterMessage("WM_GWC_NOTIFYPARENT_ARROWKEY"),
  };
  return messages;
}
