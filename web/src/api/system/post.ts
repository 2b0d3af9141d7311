import apiClient from '@/utils/request';

export type Post = {
  postId: number;
  postCode: string;
  postName: string;
  postSort: number;
  status: number;
  remark: string;
  createdAt?: string;
};

export interface PostQuery {
  postName: string;
  status: string;
  postCode: string;
  pageNum: number;
  pageSize: number;
}

export function getPostList(params: PostQuery) {
  return apiClient<{ postList?: Post[]; total: number }>({
    url: '/api/v1/system/post/list',
    method: 'get',
    params,
  });
}

export function addPost(data: Post) {
  return apiClient({ url: '/api/v1/system/post/add', method: 'post', data });
}

export function editPost(data: Post) {
  return apiClient({ url: '/api/v1/system/post/edit', method: 'put', data });
}

export function deletePost(ids: number[]) {
  return apiClient({ url: '/api/v1/system/post/delete', method: 'delete', data: { ids } });
}
