/** The interface languages the message tables hold. */
export type LanguageName = 'zh-cn' | 'en' | 'zh-tw';

/** The toolkit's component sizes the appearance settings offer. */
export type ComponentSize = 'large' | 'default' | 'small';
