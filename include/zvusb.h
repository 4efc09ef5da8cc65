#ifndef _ZVUSB_H_
#define _ZVUSB_H_

/* The descriptor tables of a USB device, as the C source that korrin makes
   from a ".usb" description defines them: one table per device, named
   <device>_table. Every descriptor is in the byte layout a USB host reads.
   USB_CONST qualifies the tables (const by default: they stay in program
   memory). */
#ifndef USB_CONST
#define USB_CONST const
#endif

typedef struct
{
	USB_CONST unsigned char *				device,			/* the device descriptor, 18 bytes */
							* USB_CONST *	configurations,	/* each configuration descriptor, followed by its
															   interface, endpoint and function descriptors */
							* USB_CONST *	strings;		/* string descriptor 0 (language ids) and each
															   string by its index; 0 for the custom serial slot */
	USB_CONST unsigned short*				conf_sizes;		/* total length of each configuration */
	unsigned char							conf_cnt, string_cnt;
}	USB_descriptor_table;

#endif
