export default {
  router: {},
};
